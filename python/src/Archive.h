// Archives: listing, reading, testing, extracting, adding and deleting entries, each
// through the library's own archive code.
#pragma once

#include <pybind11/pybind11.h>

namespace brevix::python {

void BindArchive(pybind11::module_& m);

}  // namespace brevix::python
