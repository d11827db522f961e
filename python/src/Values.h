// Stored values of compressed columns, as the SQL functions read and write them.
#pragma once

#include <pybind11/pybind11.h>

namespace brevix::python {

void BindValues(pybind11::module_& m);

}  // namespace brevix::python
