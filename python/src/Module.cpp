// brevix._brevix: the compiled half of the Python package. The Python modules beside it
// (brevix/__init__.py and the rest) give it the shape Python users know.
#include <pybind11/pybind11.h>

#include "Archive.h"
#include "Coding.h"
#include "Errors.h"
#include "Values.h"

PYBIND11_MODULE(_brevix, m) {
    m.doc() = "The compiled half of the brevix package; use the brevix module itself.";
    brevix::python::BindErrors(m);
    brevix::python::BindCoding(m);
    brevix::python::BindArchive(m);
    brevix::python::BindValues(m);
}
