// Byte streams: the abstract stream, memory streams and file streams.
//
// Positions and sizes are 64-bit here; formats built on the streams decide what
// range they can describe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vcl/Exceptions.h"
#include "vcl/Export.h"

namespace vcl {

enum TSeekOrigin : int { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class VCL_API TStream : public TObject {
public:
    // Reads up to n bytes; fewer at the end, 0 when nothing is left.
    virtual int64_t Read(void* buffer, int64_t n) = 0;
    // Writes up to n bytes and returns how many were stored.
    virtual int64_t Write(const void* buffer, int64_t n) = 0;
    // Moves the position and returns the new one.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

    virtual int64_t Size();
    virtual void SetSize(int64_t newSize);

    int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soFromBeginning); }

    // Reads exactly n bytes or raises EReadError.
    void ReadBuffer(void* buffer, int64_t n);
    // Writes exactly n bytes or raises EWriteError.
    void WriteBuffer(const void* buffer, int64_t n);
    // Copies n bytes from source's position; raises when fewer can be read or written.
    // n == 0 copies the whole source from its beginning.
    int64_t CopyFrom(TStream& source, int64_t n);
};

// A stream over memory it does not grow: the base of memory and resource streams.
class VCL_API TCustomMemoryStream : public TStream {
public:
    int64_t Read(void* buffer, int64_t n) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override { return FSize; }
    const void* Memory() const { return FMemory; }

protected:
    void SetPointer(const void* memory, int64_t size);
    const uint8_t* FMemory = nullptr;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

// A growable stream held in memory.
class VCL_API TMemoryStream : public TCustomMemoryStream {
public:
    TMemoryStream() = default;
    int64_t Write(const void* buffer, int64_t n) override;
    // Sets the size; new bytes are zero. The position stays when it lies within the new size.
    void SetSize(int64_t newSize) override;
    void Clear();
    // Reserves room for at least n bytes without changing Size.
    void Reserve(int64_t n);
    int64_t Capacity() const { return FCapacity; }
    void* Memory() { return FBuffer.get(); }
    const void* Memory() const { return FBuffer.get(); }

private:
    void Grow(int64_t needed);
    std::unique_ptr<uint8_t[]> FBuffer;
    int64_t FCapacity = 0;
};

// File open modes: an access mode OR a sharing mode, or fmCreate.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareExclusive = 0x0010;
constexpr uint16_t fmShareDenyWrite = 0x0020;
constexpr uint16_t fmShareDenyNone = 0x0040;
constexpr uint16_t fmCreate = 0xFF00;

// A stream over an open file descriptor.
class VCL_API THandleStream : public TStream {
public:
    explicit THandleStream(int handle) : FHandle(handle) {}
    int64_t Read(void* buffer, int64_t n) override;
    int64_t Write(const void* buffer, int64_t n) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t newSize) override;
    int Handle() const { return FHandle; }

protected:
    int FHandle;
};

// A named file. Sharing modes are advisory locks: exclusive sharing takes an exclusive
// lock, deny-none a shared one; a refused lock is EFOpenError. fmCreate creates or
// empties the file and holds it exclusively.
class VCL_API TFileStream : public THandleStream {
public:
    TFileStream(const std::string& fileName, uint16_t mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
};

}  // namespace vcl
