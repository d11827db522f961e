// Single streams: compress, decompress and info over bytes, and the file-descriptor
// coders the package's file objects run on.
#pragma once

#include <pybind11/pybind11.h>

namespace brevix::python {

void BindCoding(pybind11::module_& m);

}  // namespace brevix::python
