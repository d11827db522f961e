// Root object and the exception family of the platform layer.
#pragma once

#include <exception>
#include <string>
#include "vcl/Export.h"

namespace vcl {

// Common root of the layer's plain classes; gives them a virtual destructor.
class VCL_API TObject {
public:
    virtual ~TObject() = default;
};

// Base of every exception raised by the layer and by the library built on it.
class VCL_API Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

class VCL_API EStreamError : public Exception {
public:
    using Exception::Exception;
};

// Errors of reading and writing stored components (form files).
class VCL_API EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A read that could not deliver every byte asked for (ReadBuffer), or a form file that
// cannot be read (the message names the line and what was expected).
class VCL_API EReadError : public EFilerError {
public:
    EReadError() : EFilerError("Stream read error") {}
    using EFilerError::EFilerError;
};

// A class name that the class registry does not know.
class VCL_API EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// A value that cannot be converted or assigned to another type.
class VCL_API EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A write that could not store every byte (WriteBuffer, CopyFrom).
class VCL_API EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    using EStreamError::EStreamError;
};

// A file that could not be opened or created.
class VCL_API EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A module resource that does not exist.
class VCL_API EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// An operating-system file operation that failed (directory creation, file size).
class VCL_API EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

}  // namespace vcl
