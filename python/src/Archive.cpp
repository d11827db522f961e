#include "Archive.h"

#include <pybind11/stl.h>

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "Arguments.h"
#include "Errors.h"
#include "Buffers.h"
#include "Worker.h"
#include "archive/EntryWalk.h"
#include "archive/ExpandEntry.h"
#include "archive/ExpandTargets.h"
#include "archive/FileLists.h"
#include "core/Brevix.h"
#include "vcl/FileAttributes.h"

namespace py = pybind11;

namespace brevix::python {

namespace {

// An open archive file positioned at its first entry, its header checked.
struct OpenArchive {
    std::unique_ptr<vcl::TFileStream> File;
    TBrevixHeader Header{};
    std::string ID;
    bool Empty = false;  // an empty file is an archive without entries
};

OpenArchive Open(TBrevix& component, const std::string& path) {
    OpenArchive archive;
    archive.File = std::make_unique<vcl::TFileStream>(path, vcl::fmOpenRead);
    const int64_t size = archive.File->Size();
    if (size == 0) {
        archive.Empty = true;
        return archive;
    }
    // A file too short for a header is someone's data, never an archive.
    if (size < kHeaderSize) throw EInvalidHeader();
    component.CheckHeader(*archive.File, archive.Header, archive.ID);
    if (archive.Header.ArchiveType != caMulti) throw EInvalidHeaderArchiveType(kArchiveTypeMustBeMulti);
    return archive;
}

using EntryRow = std::tuple<std::string, int32_t, int32_t, std::string, std::optional<int64_t>, uint16_t, bool>;

std::string MethodName(uint8_t method) {
    if (method < kMethodCount && kMethods[method].TypedName != nullptr) return kMethods[method].TypedName;
    if (method < kMethodCount) return kMethods[method].ID;
    return "method " + std::to_string(method);
}

// The entries in stored order, as far as they are whole, and the damage found behind them.
std::pair<std::vector<EntryRow>, std::string> Entries(const std::string& path) {
    std::vector<EntryRow> rows;
    std::string damage;
    py::gil_scoped_release unlocked;
    TBrevix component;
    OpenArchive archive = Open(component, path);
    if (archive.Empty) return {rows, damage};
    TEntryWalk walk(*archive.File, archive.Header.OriginalSize, TEntryWalk::ToStreamEnd);
    while (walk.Next()) {
        const TArchiveEntryHeader& header = walk.Header();
        std::optional<int64_t> time;
        if (std::time_t t = 0; vcl::DosDateToTime(static_cast<int32_t>(header.FileDate), t)) time = t;
        rows.emplace_back(PathFromEntryName(walk.Name()), header.OriginalSize, header.CompressedSize,
                          MethodName(header.Method), time, header.Attributes, header.LockFlag > 0);
    }
    if (walk.Damage() != TEntryDamage::None) damage = walk.DamageText();
    return {rows, damage};
}

vcl::TStringList NameList(const std::vector<std::string>& names) {
    vcl::TStringList list;
    for (const std::string& name : names) list.Add(EntryNameFromPath(name));
    return list;
}

// Walks the entries up to the header's total, calling `take` for each one `names` selects
// (all when it is empty). Damage ends the walk and is raised once the entries before it
// are done.
template <typename Take>
void WalkSelected(OpenArchive& archive, const std::vector<std::string>& names, Take take) {
    if (archive.Empty) return;
    const vcl::TStringList list = NameList(names);
    const TEntrySelection selects(list, EntryNamesWithinTotal(*archive.File, archive.Header.OriginalSize));
    TEntryWalk walk(*archive.File, archive.Header.OriginalSize, TEntryWalk::UpToTotal);
    while (walk.Next())
        if (names.empty() || selects.Selects(walk.Name())) take(walk);
    walk.RaiseDamage();
}

// Expands the entry the archive stream is at into dest; a short result is damage.
void ExpandEntry(TBrevix& component, OpenArchive& archive, const TEntryWalk& walk, vcl::TStream& dest) {
    const TArchiveEntryHeader& header = walk.Header();
    component.DoExpand(dest, *archive.File, header.CompressedSize, header.OriginalSize, header.Checksum,
                       static_cast<TCodingMethod>(header.Method), archive.ID, header.LockFlag);
    if (dest.Size() != header.OriginalSize) throw EBadChecksum();
}

// The plain bytes of the first entry of that name.
py::bytes Read(const std::string& path, const std::string& name, const py::object& keyValue) {
    const int32_t key = KeyArgument(keyValue);
    TBrevix component;
    component.SetKey(key);
    std::optional<TArchiveEntryHeader> found;
    PyObject* result = nullptr;
    {
        py::gil_scoped_release unlocked;
        OpenArchive archive = Open(component, path);
        WalkSelected(archive, {name}, [&](TEntryWalk& walk) {
            if (found) return;
            found = walk.Header();
            const int32_t size = std::max<int32_t>(walk.Header().OriginalSize, 0);
            {
                py::gil_scoped_acquire locked;
                result = PyBytes_FromStringAndSize(nullptr, size);
                if (result == nullptr) throw py::error_already_set();
            }
            FixedOutput dest(PyBytes_AS_STRING(result), size);
            try {
                ExpandEntry(component, archive, walk, dest);
            } catch (...) {
                py::gil_scoped_acquire locked;
                Py_CLEAR(result);
                throw;
            }
        });
    }
    if (!found) throw py::key_error("no entry named " + name);
    return py::reinterpret_steal<py::bytes>(result);
}

// A reader of one entry: the first of that name, expanded on a worker thread.
std::unique_ptr<PipeWorker> OpenEntry(const std::string& path, const std::string& name, const py::object& keyValue) {
    const int32_t key = KeyArgument(keyValue);
    return std::make_unique<PipeWorker>([path, name, key](vcl::TStream& out) {
        TBrevix component;
        component.SetKey(key);
        OpenArchive archive = Open(component, path);
        bool done = false;
        WalkSelected(archive, {name}, [&](TEntryWalk& walk) {
            if (done) return;
            done = true;
            const TArchiveEntryHeader& header = walk.Header();
            component.DoExpand(out, *archive.File, header.CompressedSize, header.OriginalSize, header.Checksum,
                               static_cast<TCodingMethod>(header.Method), archive.ID, header.LockFlag);
            if (out.Size() != header.OriginalSize) throw EBadChecksum();
        });
    });
}

// Calls the Python progress callback (if any) with the entry's name and the bytes done
// before it out of the total.
struct Progress {
    py::object Callback;
    int64_t Done = 0;
    int64_t Total = 0;
    void Entry(const std::string& name, int64_t size) {
        if (!Callback.is_none()) {
            py::gil_scoped_acquire locked;
            Callback(PathFromEntryName(name), Done, Total);
        }
        Done += std::max<int64_t>(size, 0);
    }
};

// Extracts the selected entries below dest as the tool does: every target checked to lie
// below dest and created without following links; an entry that fails is left out and the
// walk goes on, unless the next would fail the same way. The first failure is raised at
// the end, naming its entry.
void Extract(const std::string& path, const std::string& dest, const std::vector<std::string>& names,
             const py::object& keyValue, const py::object& callback) {
    const int32_t key = KeyArgument(keyValue);
    Progress progress{callback};
    std::exception_ptr first;
    std::string firstName;
    int failures = 0;
    {
        py::gil_scoped_release unlocked;
        TBrevix component;
        component.SetKey(key);
        component.SetMakeDirectories(true);
        component.SetTargetPath(dest.empty() ? "." : dest);
        OpenArchive archive = Open(component, path);
        if (!archive.Empty) {
            const vcl::TStringList list = NameList(names);
            const TEntrySelection selects(list, EntryNamesWithinTotal(*archive.File, archive.Header.OriginalSize));
            {
                TEntryWalk sizes(*archive.File, archive.Header.OriginalSize, TEntryWalk::UpToTotal);
                while (sizes.Next())
                    if (names.empty() || selects.Selects(sizes.Name()))
                        progress.Total += std::max<int32_t>(sizes.Header().OriginalSize, 0);
            }
            archive.File->SetPosition(kHeaderSize);
            TEntryWalk walk(*archive.File, archive.Header.OriginalSize, TEntryWalk::UpToTotal);
            while (walk.Next()) {
                if (!names.empty() && !selects.Selects(walk.Name())) continue;
                progress.Entry(walk.Name(), walk.Header().OriginalSize);
                const TExpandTarget target =
                    TargetForEntry(walk.Name(), component.TargetPath(), component.AllowRootedNames());
                try {
                    if (target.Unsafe)
                        throw vcl::EFOpenError(
                            "unsafe name (it would lead outside the target directory); not extracted");
                    std::unique_ptr<vcl::THandleStream> out =
                        OpenTargetFile(component, target, walk.Header().OriginalSize);
                    ExpandEntryInto(component, *archive.File, walk.Header(), archive.ID, target, std::move(out));
                } catch (const vcl::Exception& e) {
                    if (failures++ == 0) {
                        first = std::current_exception();
                        firstName = PathFromEntryName(walk.Name());
                    }
                    const bool endsRun = dynamic_cast<const vcl::EWriteError*>(&e) != nullptr ||
                                         dynamic_cast<const EInsufficientDiskSpace*>(&e) != nullptr ||
                                         dynamic_cast<const EInvalidKey*>(&e) != nullptr;
                    if (endsRun) break;
                }
            }
            if (!first) walk.RaiseDamage();
        }
    }
    if (first) {
        try {
            std::rethrow_exception(first);
        } catch (const vcl::Exception& e) {
            const std::string more = failures > 1 ? " (and " + std::to_string(failures - 1) + " more)" : "";
            // The same class, the message naming the entry.
            RaiseAs(e, firstName + ": " + e.Message() + more);
        }
    }
}

// Expands every entry to nowhere and checks it; returns the entries that fail, with why.
std::vector<std::pair<std::string, std::string>> Test(const std::string& path, const py::object& keyValue,
                                                      const py::object& callback) {
    const int32_t key = KeyArgument(keyValue);
    Progress progress{callback};
    std::vector<std::pair<std::string, std::string>> problems;
    py::gil_scoped_release unlocked;
    TBrevix component;
    component.SetKey(key);
    OpenArchive archive = Open(component, path);
    if (archive.Empty) return problems;
    progress.Total = std::max<int32_t>(archive.Header.OriginalSize, 0);
    TEntryWalk walk(*archive.File, archive.Header.OriginalSize, TEntryWalk::ToStreamEnd);
    while (walk.Next()) {
        progress.Entry(walk.Name(), walk.Header().OriginalSize);
        CountingOutput nowhere;
        try {
            ExpandEntry(component, archive, walk, nowhere);
        } catch (const vcl::Exception& e) {
            problems.emplace_back(PathFromEntryName(walk.Name()), e.Message());
        }
    }
    // Entries that do not end where the archive does hide data or stop short.
    walk.RaiseDamage();
    return problems;
}

// Adds files under the names given (their paths with '/'), replacing entries of the same
// names, through the library's safe replacement of the archive file.
void Add(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files,
         const py::object& methodName, const py::object& levelName, const py::object& keyValue,
         const py::object& callback) {
    const TCodingMethod method = MethodArgument(methodName);
    const TCompressionLevel level = LevelArgument(levelName);
    const int32_t key = KeyArgument(keyValue);
    Progress progress{callback};
    std::map<std::string, std::string> storedNames;
    vcl::TStringList list;
    for (const auto& [file, name] : files) {
        list.Add(file);
        storedNames[file] = name;
    }
    py::gil_scoped_release unlocked;
    TBrevix component;
    component.SetKey(key);
    component.SetCompressionLevel(level);
    // A file that cannot be read is an error here, not a file quietly left out.
    component.SetExceptionOnFileError(true);
    component.OnCheckFile = [&](std::string& name, TCProcessMode) {
        if (const auto found = storedNames.find(name); found != storedNames.end()) name = found->second;
        progress.Entry(EntryNameFromPath(name), 0);
    };
    component.CompressFiles(path, list, method);
}

void Delete(const std::string& path, const std::vector<std::string>& names) {
    py::gil_scoped_release unlocked;
    TBrevix component;
    vcl::TStringList list = NameList(names);
    component.DeleteFiles(path, list);
}

}  // namespace

void BindArchive(py::module_& m) {
    m.def("archive_entries", &Entries, py::arg("path"));
    m.def("archive_read", &Read, py::arg("path"), py::arg("name"), py::arg("key"));
    m.def("archive_open", &OpenEntry, py::arg("path"), py::arg("name"), py::arg("key"));
    m.def("archive_extract", &Extract, py::arg("path"), py::arg("dest"), py::arg("names"), py::arg("key"),
          py::arg("progress"));
    m.def("archive_test", &Test, py::arg("path"), py::arg("key"), py::arg("progress"));
    m.def("archive_add", &Add, py::arg("path"), py::arg("files"), py::arg("method"), py::arg("level"), py::arg("key"),
          py::arg("progress"));
    m.def("archive_delete", &Delete, py::arg("path"), py::arg("names"));
}

}  // namespace brevix::python
