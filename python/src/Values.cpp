/*
 * Gives the Python package its stored-value functions and the constants that list valid names.
 * Both value functions copy their bytes into a std::string, code them with the GIL released, and
 * build a new bytes object once the lock is back. The name constants come from the library's own
 * tables.
 */
#include "Values.h"

#include "Arguments.h"
#include "values/StoredValue.h"
#include "values/ValueText.h"

namespace py = pybind11;

namespace brevix::python {

namespace {

// A key as the SQL functions take it: None when the text or number is not a valid key.
py::object ParseKey(const std::string& text) {
    int32_t key = 0;
    // An invalid key gives None instead of an exception, unlike KeyArgument.
    return values::ParseKey(text, key) ? py::object(py::int_(key)) : py::object(py::none());
}

// The plain value; limit bounds what the header may declare and what the expansion makes.
py::bytes ExpandValue(const py::bytes& stored, int32_t key, int64_t limit) {
    std::string bytes = stored;
    std::string plain;
    {
        // Other Python threads may run meanwhile, since only C++ strings are touched in this
        // block. Leaving it takes the lock again, also on an exception, before py::bytes is built
        // or the error is translated.
        py::gil_scoped_release unlocked;
        plain = values::ExpandValue(bytes, key, limit);
    }
    return py::bytes(plain);
}

py::bytes CompressValue(const py::bytes& plain, const py::object& methodName, int32_t key,
                        const py::object& levelName) {
    // The names are read from Python objects, so this has to come before the lock is released.
    const TCodingMethod method = MethodArgument(methodName);
    const TCompressionLevel level = LevelArgument(levelName);
    std::string bytes = plain;
    std::string stored;
    {
        py::gil_scoped_release unlocked;
        stored = values::CompressValue(bytes, method, key, level);
    }
    return py::bytes(stored);
}

}  // namespace

void BindValues(py::module_& m) {
    m.def("parse_key", &ParseKey, py::arg("text"));
    m.def("expand_value", &ExpandValue, py::arg("stored"), py::arg("key"), py::arg("limit"));
    m.def("compress_value", &CompressValue, py::arg("plain"), py::arg("method"), py::arg("key"),
          py::arg("level") = "reference");
    m.attr("KEY_FORM") = values::kKeyForm;
    m.attr("METHOD_NAMES") = values::TypedMethodNames();
    m.attr("LEVEL_NAMES") = values::TypedLevelNames();
    py::list levels;
    for (const TLevelInfo& level : kLevels) levels.append(level.TypedName);
    m.attr("LEVELS") = py::tuple(levels);
    py::list methods;
    // A method without a typed name has a null pointer there and is left out of METHODS.
    for (const TMethodInfo& method : kMethods)
        if (method.TypedName != nullptr) methods.append(method.TypedName);
    m.attr("METHODS") = py::tuple(methods);
}

}  // namespace brevix::python
