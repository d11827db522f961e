// The library's exceptions as Python exceptions: one base class, brevix.Error, and a
// readable class for each of the library's own, each carrying the library's message.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace brevix::python {

// Creates the exception classes in the module and translates the library's exceptions
// into them wherever a binding lets one through.
void BindErrors(pybind11::module_& m);

// Raises the Python class of the library's exception with another message (one that
// names the entry it happened in, say). Needs the GIL.
[[noreturn]] void RaiseAs(const std::exception& e, const std::string& message);

// Raises brevix.SizeLimitExceeded (a value larger than the caller allows).
[[noreturn]] void RaiseSizeLimit(const std::string& message);

}  // namespace brevix::python
