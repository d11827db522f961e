// Test helpers: byte strings in and out of memory streams, and real files to code.
#pragma once

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "vcl/Streams.h"

namespace brevix::test {

inline void Fill(vcl::TMemoryStream& stream, const std::string& bytes) {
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

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Deterministic pseudo-random bytes.
inline std::string RandomBytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

inline uint32_t ByteSum(const std::string& s) {
    uint32_t sum = 0;
    for (unsigned char c : s) sum += c;
    return sum;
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
