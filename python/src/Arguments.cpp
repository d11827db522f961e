/*
 * Turns loosely typed Python arguments into the library's enums, 32-bit keys and raw memory. A
 * wrong type raises TypeError and a right type with a bad value raises ValueError, whose message
 * gives the accepted names or key form. All of it touches Python objects, so callers run it before
 * they release the GIL.
 */
#include "Arguments.h"

#include "values/ValueText.h"

namespace py = pybind11;

namespace brevix::python {

namespace {

std::string TextArgument(const py::object& value, const char* what) {
    if (!py::isinstance<py::str>(value))
        throw py::type_error(std::string(what) + " must be a str, not " +
                             std::string(py::str(value.get_type().attr("__name__"))));
    return value.cast<std::string>();
}

}  // namespace

TCodingMethod MethodArgument(const py::object& name) {
    TCodingMethod method = coLZH5;
    if (!values::MethodByName(TextArgument(name, "method"), method))
        throw py::value_error("unknown method (use " + values::TypedMethodNames() + ")");
    return method;
}

TCompressionLevel LevelArgument(const py::object& name) {
    TCompressionLevel level = clReference;
    if (!values::LevelByName(TextArgument(name, "level"), level))
        throw py::value_error("unknown level (use " + values::TypedLevelNames() + ")");
    return level;
}

int32_t KeyArgument(const py::object& key) {
    if (key.is_none()) return 0;
    // Python's bool is a subclass of int, so without this earlier test True would pass as key 1.
    if (py::isinstance<py::bool_>(key)) throw py::type_error("key must be an int or a str, not bool");
    int32_t parsed = 0;
    if (py::isinstance<py::int_>(key)) {
        // Compared as Python ints, so a huge value is refused rather than cut to 32 bits.
        const py::int_ value = key.cast<py::int_>();
        // Signed and unsigned spellings of the same 32 bits are both taken: 4294967295 and -1 each
        // give -1. Zero is refused, as 0 already stands for no key.
        if (value.not_equal(py::int_(0)) && value >= py::int_(INT32_MIN) && value <= py::int_(UINT32_MAX))
            return static_cast<int32_t>(static_cast<uint32_t>(value.cast<int64_t>()));
    } else if (py::isinstance<py::str>(key)) {
        if (values::ParseKey(key.cast<std::string>(), parsed)) return parsed;
    } else {
        throw py::type_error("key must be an int or a str, not " +
                             std::string(py::str(key.get_type().attr("__name__"))));
    }
    throw py::value_error(std::string("key is ") + values::kKeyForm);
}

BufferView::BufferView(const py::handle& object) {
    // When this fails the constructor throws, so the destructor never runs and there is no view to
    // release.
    if (PyObject_GetBuffer(object.ptr(), &FView, PyBUF_SIMPLE) != 0) {
        PyErr_Clear();
        throw py::type_error("a bytes-like object is required, not '" +
                             std::string(py::str(object.get_type().attr("__name__"))) + "'");
    }
}

}  // namespace brevix::python
