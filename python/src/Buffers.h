// Streams over memory the caller owns: the input a Python buffer holds, and an output
// written straight into the bytes object that is handed back, so that coding copies
// nothing beyond that one output buffer.
#pragma once

#include <cstdint>

#include "vcl/Streams.h"

namespace brevix::python {

// Reads memory it does not own.
class BufferInput : public vcl::TCustomMemoryStream {
public:
    BufferInput(const void* memory, int64_t size) { SetPointer(memory, size); }
    int64_t Write(const void*, int64_t) override { return 0; }
};

// Writes into memory of a fixed capacity; what would pass it is refused as a write error.
class FixedOutput : public vcl::TStream {
public:
    FixedOutput(void* memory, int64_t capacity) : FMemory(static_cast<uint8_t*>(memory)), FCapacity(capacity) {}
    int64_t Read(void* buffer, int64_t n) override;
    int64_t Write(const void* buffer, int64_t n) override;
    int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override;
    int64_t Size() override { return FSize; }
    void SetSize(int64_t newSize) override;

private:
    uint8_t* FMemory;
    int64_t FCapacity;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

// Counts what is written and keeps none of it (a test expands to nowhere).
class CountingOutput : public vcl::TStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t n) override;
    int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override;
    int64_t Size() override { return FSize; }

private:
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

// Writes to a connected socket (the worker's pipe), keeping count of its position; a
// closed reader makes the write fail instead of raising SIGPIPE.
class PipeOutput : public vcl::TStream {
public:
    explicit PipeOutput(int fd) : FFd(fd) {}
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void* buffer, int64_t n) override;
    int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override;
    int64_t Size() override { return FPosition; }

private:
    int FFd;
    int64_t FPosition = 0;
};

}  // namespace brevix::python
