// Shared pieces of the fuzz targets: a byte reader for the option bytes, an output
// stream with a fixed budget, a check that aborts with a message, and fresh file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "vcl/Streams.h"

namespace brevix::fuzz {

// A valid coded stream may expand by a large factor (an LH5 block of one repeated
// match turns a few bits into megabytes), so every output stream stops taking bytes
// at this budget. The decoders' state cycles within a window of at most 8 KiB, so the
// budget hides nothing that a longer output would show.
constexpr int64_t kOutputBudget = 8 << 20;

// Reports a broken property and aborts, so that the fuzzer records the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void Check(bool condition, const char* what) {
    if (!condition) Fail(what);
}

// A name no file has yet, in TMPDIR (or /tmp), for a target that needs a database file.
inline std::string TempFile(const char* prefix) {
    const char* dir = std::getenv("TMPDIR");
    char pattern[512];
    std::snprintf(pattern, sizeof pattern, "%s/%s-XXXXXX", dir != nullptr ? dir : "/tmp", prefix);
    const int fd = mkstemp(pattern);
    Check(fd >= 0, "temporary file");
    close(fd);
    std::remove(pattern);
    return pattern;
}

// Takes option bytes from the front of the input; what is left is the payload.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}
    uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
        return v;
    }
    const uint8_t* Rest() const { return FData + FPos; }
    size_t RestSize() const { return FSize - FPos; }

private:
    const uint8_t* FData;
    size_t FSize;
    size_t FPos = 0;
};

// Keys chosen by two option bits: none, positive, negative, and one whose low byte
// is zero (so some coded bytes pass the scrambling unchanged).
inline int32_t KeyFromBits(unsigned bits) {
    static const int32_t keys[4] = {0, 0x1234ABCD, -0x2468ACE1, 0x7F000100};
    return keys[bits & 3];
}

// A memory stream that refuses writes beyond a fixed size; the writer then sees the
// platform's write error, as it would on a full disk.
class BudgetStream : public vcl::TMemoryStream {
public:
    explicit BudgetStream(int64_t budget = kOutputBudget) : FBudget(budget) {}
    int64_t Write(const void* buffer, int64_t n) override {
        const int64_t room = FBudget - Position();
        if (room <= 0) return 0;
        return vcl::TMemoryStream::Write(buffer, n < room ? n : room);
    }
    std::string Bytes() {
        const auto* p = static_cast<const char*>(Memory());
        return p == nullptr ? std::string() : std::string(p, static_cast<size_t>(Size()));
    }

private:
    int64_t FBudget;
};

// An output stream that keeps only a count: for targets that need the size of what
// was written, not the bytes. Refuses writes beyond the budget like BudgetStream.
class CountingSink : public vcl::TStream {
public:
    explicit CountingSink(int64_t budget = kOutputBudget) : FBudget(budget) {}
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t n) override {
        const int64_t room = FBudget - FPosition;
        if (n <= 0 || room <= 0) return 0;
        const int64_t put = n < room ? n : room;
        FPosition += put;
        if (FPosition > FSize) FSize = FPosition;
        return put;
    }
    int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override {
        const int64_t base = origin == vcl::soFromBeginning ? 0 : origin == vcl::soFromCurrent ? FPosition : FSize;
        FPosition = base + offset;
        return FPosition;
    }

private:
    int64_t FBudget;
    int64_t FPosition = 0;
    int64_t FSize = 0;
};

// A read-only stream over the fuzzer's bytes, copied so the library may not alias them.
inline void LoadBytes(vcl::TMemoryStream& stream, const uint8_t* data, size_t size) {
    if (size > 0) stream.WriteBuffer(data, static_cast<int64_t>(size));
    stream.SetPosition(0);
}

}  // namespace brevix::fuzz
