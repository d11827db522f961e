// Test helpers: byte strings in and out of memory streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vcl/Streams.h"

namespace brevix::test {

// Replaces the stream's contents and rewinds it.
inline void Fill(vcl::TMemoryStream& stream, const std::string& bytes) {
    stream.Clear();
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
}

inline std::string Contents(vcl::TCustomMemoryStream& stream) {
    const auto* p = static_cast<const char*>(stream.Memory());
    return p != nullptr ? std::string(p, static_cast<size_t>(stream.Size())) : std::string();
}

inline std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// A stream that records the size of every write, to observe how output is flushed.
class RecordingStream : public vcl::TMemoryStream {
public:
    int64_t Write(const void* buffer, int64_t n) override {
        Writes.push_back(n);
        return TMemoryStream::Write(buffer, n);
    }
    std::vector<int64_t> Writes;
};

}  // namespace brevix::test
