/*
 * Maps the library's C++ exceptions to Python classes under brevix.Error. BindErrors creates the
 * classes, stores them in one shared table and registers a translator; from then on a library
 * exception that leaves a binding is looked up by ClassOf and set as the Python error with its own
 * message. RaiseAs and RaiseSizeLimit raise from the same table directly. BindErrors must
 * therefore run before the other functions here, with the GIL held.
 */
#include "Errors.h"

#include <new>
#include <typeinfo>

#include "core/Errors.h"
#include "vcl/Exceptions.h"

namespace py = pybind11;

namespace brevix::python {

namespace {

// The classes, created once as the module loads; they live as long as the interpreter.
struct ErrorClasses {
    // Parent of all the classes below, and the fallback for an exception that matches no row in
    // ClassOf.
    PyObject* Base = nullptr;
    PyObject* BadChecksum = nullptr;
    PyObject* InvalidKey = nullptr;
    PyObject* DamagedArchive = nullptr;
    PyObject* BadDecodeTable = nullptr;
    PyObject* UnknownMethod = nullptr;
    PyObject* InvalidHeader = nullptr;
    PyObject* WrongHeaderType = nullptr;
    PyObject* InsufficientDiskSpace = nullptr;
    PyObject* UnableToCompress = nullptr;
    PyObject* ArchiveBusy = nullptr;
    PyObject* SourceTooLarge = nullptr;
    PyObject* EntryNameTooLong = nullptr;
    PyObject* ReadError = nullptr;
    PyObject* WriteError = nullptr;
    PyObject* OpenError = nullptr;
    PyObject* FileError = nullptr;
    // Has no row in ClassOf, as no library exception maps to it; RaiseSizeLimit sets it directly.
    PyObject* SizeLimitExceeded = nullptr;
};

// The pointers are null until BindErrors fills them. Each then holds a reference that is not given
// back, so a class cannot vanish while C++ code may still raise it.
ErrorClasses classes;

// Creates one exception class, publishes it in the module and returns the reference that the table
// keeps.
PyObject* Define(py::module_& m, const char* name, const char* doc, PyObject* base, PyObject* second = nullptr) {
    // The class carries the public package's name, so tracebacks show brevix.Error and not the
    // compiled module's name.
    const std::string qualified = std::string("brevix.") + name;
    // The extra reference on a lone base matches the new tuple of the other branch, so the single
    // Py_DECREF below is right for both.
    PyObject* bases = second == nullptr ? (Py_INCREF(base), base) : PyTuple_Pack(2, base, second);
    if (bases == nullptr) throw py::error_already_set();
    PyObject* type = PyErr_NewExceptionWithDoc(qualified.c_str(), doc, bases, nullptr);
    Py_DECREF(bases);
    if (type == nullptr) throw py::error_already_set();
    // The module attribute takes a reference of its own; the one in type goes to the caller.
    m.attr(name) = py::handle(type);
    return type;
}

// The most particular class the exception belongs to.
PyObject* ClassOf(const vcl::Exception& e) {
    // One row pairs a test for a C++ type with the field of ErrorClasses that answers to it.
    // Through the member pointer the class is read at the time of the match, not when the table is
    // built.
    struct Match {
        bool (*Is)(const vcl::Exception&);
        PyObject* ErrorClasses::*Class;
    };
#define BREVIX_MATCH(type, member)                                                                              \
    Match {                                                                                                     \
        [](const vcl::Exception& x) { return dynamic_cast<const type*>(&x) != nullptr; }, &ErrorClasses::member \
    }
    // The first match wins and dynamic_cast also accepts derived types, so a type derived from
    // another in the table has to stand above it, or its row would never be reached.
    static const Match matches[] = {
        BREVIX_MATCH(EBadChecksum, BadChecksum),
        BREVIX_MATCH(EInvalidKey, InvalidKey),
        BREVIX_MATCH(EDamagedArchive, DamagedArchive),
        BREVIX_MATCH(ELZHBadDecodeTable, BadDecodeTable),
        BREVIX_MATCH(EUnrecognizedCompressionMethod, UnknownMethod),
        BREVIX_MATCH(EInvalidHeader, InvalidHeader),
        BREVIX_MATCH(EInvalidHeaderArchiveType, WrongHeaderType),
        BREVIX_MATCH(EInsufficientDiskSpace, InsufficientDiskSpace),
        BREVIX_MATCH(EUnableToCompress, UnableToCompress),
        BREVIX_MATCH(EArchiveBusy, ArchiveBusy),
        BREVIX_MATCH(ESourceTooLarge, SourceTooLarge),
        BREVIX_MATCH(EEntryNameTooLong, EntryNameTooLong),
        BREVIX_MATCH(vcl::EReadError, ReadError),
        BREVIX_MATCH(vcl::EWriteError, WriteError),
        BREVIX_MATCH(vcl::EFOpenError, OpenError),
        BREVIX_MATCH(vcl::EInOutError, FileError),
    };
#undef BREVIX_MATCH
    for (const Match& match : matches)
        if (match.Is(e)) return classes.*match.Class;
    return classes.Base;
}

}  // namespace

void RaiseAs(const std::exception& e, const std::string& message) {
    // An exception from outside the library's hierarchy, such as std::bad_alloc, gives null here
    // and is raised as plain brevix.Error.
    const auto* own = dynamic_cast<const vcl::Exception*>(&e);
    PyErr_SetString(own != nullptr ? ClassOf(*own) : classes.Base, message.c_str());
    throw py::error_already_set();
}

void RaiseSizeLimit(const std::string& message) {
    // The Python error has to be set first, as error_already_set takes over the pending error when
    // it is constructed.
    PyErr_SetString(classes.SizeLimitExceeded, message.c_str());
    throw py::error_already_set();
}

void BindErrors(py::module_& m) {
    // Base comes first because every later class is derived from it.
    classes.Base = Define(m, "Error", "Base class of every error the library reports.", PyExc_Exception);
    PyObject* base = classes.Base;
    classes.BadChecksum =
        Define(m, "BadChecksum", "The data does not expand to what was compressed: it is damaged.", base);
    classes.InvalidKey = Define(m, "InvalidKey", "The data is locked and no key, or the wrong key, was given.", base);
    classes.DamagedArchive =
        Define(m, "DamagedArchive", "The entries of an archive do not line up with its header.", base);
    classes.BadDecodeTable = Define(m, "BadDecodeTable", "An LZH or LH5 stream holds an impossible code table.", base);
    classes.UnknownMethod = Define(m, "UnknownMethod", "The header names a method this library does not know.", base);
    classes.InvalidHeader =
        Define(m, "InvalidHeader", "The data does not begin with a header where one is needed.", base);
    classes.WrongHeaderType =
        Define(m, "WrongHeaderType", "A single stream where an archive was expected, or the other way round.", base);
    // OSError as a second parent lets an ordinary except OSError handler catch this too; the same
    // holds for WriteError, OpenError and FileError.
    classes.InsufficientDiskSpace =
        Define(m, "InsufficientDiskSpace", "Too little disk space to write the result.", base, PyExc_OSError);
    classes.UnableToCompress = Define(m, "UnableToCompress", "The method could not compress the data.", base);
    classes.ArchiveBusy = Define(m, "ArchiveBusy", "Another update of the archive is running.", base);
    classes.SourceTooLarge = Define(m, "SourceTooLarge", "Data of 2 GB or more cannot be compressed.", base);
    classes.EntryNameTooLong = Define(m, "EntryNameTooLong", "An entry name of 32768 bytes or more.", base);
    classes.ReadError = Define(m, "ReadError", "The data or file ended before what it declares was read.", base);
    classes.WriteError =
        Define(m, "WriteError", "A file could not be written (the disk may be full).", base, PyExc_OSError);
    classes.OpenError = Define(m, "OpenError", "A file could not be opened or created.", base, PyExc_OSError);
    classes.FileError = Define(m, "FileError", "A file or directory operation failed.", base, PyExc_OSError);
    classes.SizeLimitExceeded =
        Define(m, "SizeLimitExceeded", "The data expands to more bytes than the caller allows.", base);

    // Handles only the library's exceptions. Others leave the lambda again, and pybind11 passes
    // them on to the translators registered earlier.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const vcl::Exception& e) {
            PyErr_SetString(ClassOf(e), e.Message().c_str());
        }
    });
}

}  // namespace brevix::python
