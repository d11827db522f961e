#include "Coding.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "Arguments.h"
#include "Buffers.h"
#include "Errors.h"
#include "Worker.h"
#include "core/Brevix.h"
#include "values/StoredValue.h"
#include "values/ValueText.h"

namespace py = pybind11;

namespace brevix::python {

namespace {

// Large outputs are written once from start to end: in pages of 2 MB they take a few
// hundred page faults instead of tens of thousands (a tenth of a 100 MB expansion).
void AskForLargePages(char* memory, int64_t size) {
    constexpr uintptr_t kLarge = 2 << 20;
    if (size < static_cast<int64_t>(4 * kLarge)) return;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(memory) + kLarge - 1) & ~(kLarge - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(memory) + static_cast<uintptr_t>(size)) & ~(kLarge - 1);
    // Only a hint: where the system does not take it, nothing changes.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// A bytes object of `size` bytes to be filled without the GIL, then cut to what was written.
class OutputBytes {
public:
    explicit OutputBytes(int64_t size) {
        FObject = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(size));
        if (FObject == nullptr) throw py::error_already_set();
        AskForLargePages(Data(), size);
    }
    ~OutputBytes() { Py_XDECREF(FObject); }
    OutputBytes(const OutputBytes&) = delete;
    OutputBytes& operator=(const OutputBytes&) = delete;
    char* Data() { return PyBytes_AS_STRING(FObject); }
    // Shrinking in place: the allocator gives back the tail without copying it.
    py::bytes Take(int64_t size) {
        if (size != PyBytes_GET_SIZE(FObject) && _PyBytes_Resize(&FObject, static_cast<Py_ssize_t>(size)) != 0)
            throw py::error_already_set();
        return py::reinterpret_steal<py::bytes>(std::exchange(FObject, nullptr));
    }

private:
    PyObject* FObject = nullptr;
};

// The header at the start of the data, when there is one.
values::StoredForm FormOf(const BufferView& data) {
    return values::DescribeStored(
        std::string(data.Data(), static_cast<size_t>(std::min<int64_t>(data.Size(), kHeaderSize))));
}

py::bytes Compress(const py::object& data, const py::object& methodName, const py::object& levelName,
                   const py::object& keyValue) {
    const TCodingMethod method = MethodArgument(methodName);
    const TCompressionLevel level = LevelArgument(levelName);
    const int32_t key = KeyArgument(keyValue);
    const BufferView input(data);
    if (input.Size() > INT32_MAX) throw ESourceTooLarge();
    // A coder never writes more than the bytes it codes, and a stored fallback adds no more
    // than the header: the output fits the input and one header.
    OutputBytes output(input.Size() + kHeaderSize);
    int64_t written = 0;
    {
        py::gil_scoped_release unlocked;
        TBrevix component;
        component.SetKey(key);
        component.SetCompressionLevel(level);
        BufferInput source(input.Data(), input.Size());
        FixedOutput dest(output.Data(), input.Size() + kHeaderSize);
        component.Compress(dest, source, method);
        written = dest.Size();
    }
    return output.Take(written);
}

py::bytes Decompress(const py::object& data, const py::object& keyValue, const py::object& maxSize) {
    const int32_t key = KeyArgument(keyValue);
    int64_t limit = INT64_MAX;
    if (!maxSize.is_none()) {
        if (!py::isinstance<py::int_>(maxSize) || py::isinstance<py::bool_>(maxSize))
            throw py::type_error("max_size must be an int or None");
        if (maxSize < py::int_(0)) throw py::value_error("max_size must not be negative");
        limit = maxSize > py::int_(INT64_MAX) ? INT64_MAX : maxSize.cast<int64_t>();
    }
    const BufferView input(data);
    const values::StoredForm form = FormOf(input);
    // Data without a header is its own plain value.
    const int64_t declared = form.Coded ? std::max<int32_t>(form.PlainSize, 0) : input.Size();
    // Refused by what the header declares, before anything is allocated.
    if (declared > limit)
        RaiseSizeLimit("the data declares " + std::to_string(declared) + " bytes, more than max_size (" +
                       std::to_string(limit) + ")");
    if (form.Coded) values::RefuseApplicationMethod(std::string(input.Data(), kHeaderSize));
    OutputBytes output(declared);
    int64_t written = 0;
    {
        py::gil_scoped_release unlocked;
        TBrevix component;
        component.SetKey(key);
        BufferInput source(input.Data(), input.Size());
        FixedOutput dest(output.Data(), declared);
        component.Expand(dest, source);
        written = dest.Size();
    }
    return output.Take(written);
}

py::tuple Info(const py::object& data) {
    const BufferView input(data);
    const values::StoredForm form = FormOf(input);
    if (!form.Coded) return py::make_tuple("none", false, input.Size(), input.Size(), false);
    TCodingMethod method = coNone;
    // The typed name where the method has one, else the identifier as the header has it.
    std::string name = form.Method;
    if (values::MethodByName(form.Method, method) && kMethods[method].TypedName != nullptr)
        name = kMethods[method].TypedName;
    return py::make_tuple(name, true, form.PlainSize, input.Size(), form.Locked);
}

// Codes the file at srcFd's position to its end into dstFd, as the component writes a
// single stream. Neither descriptor is closed.
void CompressFd(int srcFd, int dstFd, const py::object& methodName, const py::object& levelName,
                const py::object& keyValue) {
    const TCodingMethod method = MethodArgument(methodName);
    const TCompressionLevel level = LevelArgument(levelName);
    const int32_t key = KeyArgument(keyValue);
    py::gil_scoped_release unlocked;
    TBrevix component;
    component.SetKey(key);
    component.SetCompressionLevel(level);
    vcl::THandleStream source(srcFd);
    vcl::THandleStream dest(dstFd);
    component.Compress(dest, source, method);
}

// Expands the file at fd (which it takes over and closes) into the worker's pipe.
std::unique_ptr<PipeWorker> ExpandFd(int fd, const py::object& keyValue) {
    int32_t key = 0;
    try {
        key = KeyArgument(keyValue);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return std::make_unique<PipeWorker>([fd, key](vcl::TStream& out) {
        vcl::THandleStream source(fd);
        struct Closer {
            int Fd;
            ~Closer() { ::close(Fd); }
        } closer{fd};
        const int64_t start = source.Position();
        char head[kHeaderSize];
        const int64_t got = source.Read(head, kHeaderSize);
        if (got == kHeaderSize) values::RefuseApplicationMethod(std::string(head, kHeaderSize));
        source.SetPosition(start);
        TBrevix component;
        component.SetKey(key);
        component.Expand(out, source);
    });
}

}  // namespace

void BindCoding(py::module_& m) {
    m.def("compress", &Compress, py::arg("data"), py::arg("method") = "lh5", py::kw_only(),
          py::arg("level") = "reference", py::arg("key") = py::none());
    m.def("decompress", &Decompress, py::arg("data"), py::kw_only(), py::arg("key") = py::none(),
          py::arg("max_size") = py::none());
    m.def("info", &Info, py::arg("data"));
    m.def("compress_fd", &CompressFd, py::arg("src_fd"), py::arg("dst_fd"), py::arg("method"), py::arg("level"),
          py::arg("key"));
    m.def("expand_fd", &ExpandFd, py::arg("fd"), py::arg("key"));

    py::class_<PipeWorker>(m, "PipeWorker")
        .def_property_readonly("read_fd", &PipeWorker::ReadFd)
        .def("close_reader", &PipeWorker::CloseReader)
        .def("finish", &PipeWorker::Finish, py::call_guard<py::gil_scoped_release>());
}

}  // namespace brevix::python
