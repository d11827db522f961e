// Root object and the exception family of the platform layer.
#pragma once

#include <exception>
#include <string>

namespace vcl {

// Common root of the layer's plain classes; gives them a virtual destructor.
class TObject {
public:
    virtual ~TObject() = default;
};

// Base of every exception raised by the layer and by the library built on it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : FMessage(std::move(message)) {}
    const std::string& Message() const noexcept { return FMessage; }
    const char* what() const noexcept override { return FMessage.c_str(); }

private:
    std::string FMessage;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// Errors of reading and writing stored components (form files).
class EFilerError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A read that could not deliver every byte asked for (ReadBuffer), or a form file that
// cannot be read (the message names the line and what was expected).
class EReadError : public EFilerError {
public:
    EReadError() : EFilerError("Stream read error") {}
    using EFilerError::EFilerError;
};

// A class name that the class registry does not know.
class EClassNotFound : public EFilerError {
public:
    using EFilerError::EFilerError;
};

// A value that cannot be converted or assigned to another type.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A write that could not store every byte (WriteBuffer, CopyFrom).
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    using EStreamError::EStreamError;
};

// A file that could not be opened or created.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A module resource that does not exist.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

// An operating-system file operation that failed (directory creation, file size).
class EInOutError : public Exception {
public:
    EInOutError(std::string message, int errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}
    int ErrorCode;
};

}  // namespace vcl
