// Reading the arguments Python callers pass: methods, levels and keys by name, and the
// bytes of any object that offers a buffer. Bad arguments are TypeError or ValueError.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

#include "core/Types.h"

namespace brevix::python {

// A method by its typed name ("lh5") or stored identifier ("LH5").
TCodingMethod MethodArgument(const pybind11::object& name);
// A level by its typed name ("reference", "fastest", ...).
TCompressionLevel LevelArgument(const pybind11::object& name);
// None is no key; an int or a str must be a valid key (nonzero, 32 bits). The key's value
// never appears in a message.
int32_t KeyArgument(const pybind11::object& key);

// The bytes of a buffer-protocol object, held (and the object kept from resizing) while
// this lives.
class BufferView {
public:
    explicit BufferView(const pybind11::handle& object);
    ~BufferView() { PyBuffer_Release(&FView); }
    BufferView(const BufferView&) = delete;
    BufferView& operator=(const BufferView&) = delete;
    const char* Data() const { return static_cast<const char*>(FView.buf); }
    int64_t Size() const { return FView.len; }

private:
    Py_buffer FView{};
};

}  // namespace brevix::python
