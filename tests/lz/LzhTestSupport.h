// Helpers of the LZH tests: coding through the component, test data, the LHA peer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/Brevix.h"
#include "support/LhaEntry.h"

namespace brevix::test::lzh {

inline uint32_t ByteSum(const std::string& s) {
    uint32_t sum = 0;
    for (unsigned char c : s) sum += c;
    return sum;
}

inline std::string StreamBytes(vcl::TMemoryStream& s) {
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

inline void Load(vcl::TMemoryStream& s, const std::string& bytes) {
    s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.SetPosition(0);
}

// An engine bound to memory streams as a coding run binds it, with no output limit, so
// that the coder's own operations can be driven directly.
struct BoundEngine {
    TCodingEngine engine;
    vcl::TMemoryStream in;
    vcl::TMemoryStream out;

    explicit BoundEngine(const std::string& input = {}) {
        Load(in, input);
        engine.BindStreams(in, out, static_cast<int32_t>(input.size()));
        engine.OutputLimit = INT32_MAX;
    }

    std::string Output() {
        out.WriteBuffer(engine.OutBuffer.get(), engine.OutPos - engine.OutBuffer.get());
        engine.OutPos = engine.OutBuffer.get();
        return StreamBytes(out);
    }
};

// The coded data alone (no header), scrambled under `key`. Unlike DoCompress this has
// no output limit, so data that does not shrink is coded too.
inline std::string Code(const std::string& input, int32_t key = 0) {
    BoundEngine bound(input);
    bound.engine.EncryptOutput = key != 0;
    for (int i = 0; i < 4; ++i) bound.engine.KeyBytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(key) >> (8 * i));
    bound.engine.CompressLZH();
    return bound.Output();
}

// Expands coded data to `size` bytes; the stored checksum is the one of `expected`, so
// a wrong result raises as damaged data does. Partial output lands in `dest`.
inline void ExpandInto(vcl::TMemoryStream& dest, const std::string& coded, int32_t size, uint32_t checksum,
                       int32_t key = 0) {
    TBrevix component;
    component.SetKey(key);
    vcl::TMemoryStream source;
    Load(source, coded);
    component.DoExpand(dest, source, static_cast<int32_t>(coded.size()), size,
                       static_cast<int32_t>(checksum + static_cast<uint32_t>(key)), coLZH, "LZH",
                       key != 0 ? kLockedFlag : 0);
}

inline std::string Expand(const std::string& coded, int32_t size, uint32_t checksum, int32_t key = 0) {
    vcl::TMemoryStream dest;
    ExpandInto(dest, coded, size, checksum, key);
    return StreamBytes(dest);
}

inline std::string ReadFile(const std::string& path, size_t limit = SIZE_MAX) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string s = bytes.str();
    if (s.size() > limit) s.resize(limit);
    return s;
}

// The license texts every Debian system carries, in name order: about 300 KB of text.
inline std::string LicenseTexts() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("/usr/share/common-licenses"))
        if (e.is_regular_file()) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    std::string all;
    for (const auto& n : names) all += ReadFile(n);
    return all;
}

// Runs of random lengths (1..300) of random byte values.
inline std::string Runs(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) s.append(1 + rng() % 300, static_cast<char>(rng()));
    s.resize(size);
    return s;
}

// Bytes whose values follow a geometric distribution: 'a' half the time, 'b' a quarter...
inline std::string Skewed(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>('a' + std::countr_zero(static_cast<uint32_t>(rng() | 0x80000000u)));
    return s;
}

inline std::string RandomBytes(size_t size, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// Text-like data from a small vocabulary: many matches of all lengths and many ties.
inline std::string Words(size_t size, uint32_t seed) {
    static const char* const vocabulary[] = {"the ",   "coder ", "window ", "tree ",  "match ", "of ",
                                             "and ",   "byte ",  "a ",      "node ",  "to ",    "\n",
                                             "length", ", ",     "stream ", "symbol", ". ",     "position "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) s += vocabulary[rng() % (sizeof vocabulary / sizeof vocabulary[0])];
    s.resize(size);
    return s;
}

// ---- the LHA peer ----

inline bool InCI() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

inline bool HaveLhasa() { return std::system("command -v lhasa >/dev/null 2>&1") == 0; }

// Skips the test where the peer is missing, except in CI, where that is a failure.
#define BREVIX_REQUIRE_LHASA()                                                           \
    do {                                                                                 \
        if (!::brevix::test::lzh::HaveLhasa()) {                                         \
            if (::brevix::test::lzh::InCI()) FAIL() << "lhasa is not installed";         \
            GTEST_SKIP() << "lhasa is not installed";                                    \
        }                                                                                \
    } while (0)

// What lhasa extracts from a one-entry -lh1- archive holding `coded` as the coded form
// of `original` (whose size and CRC the entry header records).
inline std::string ExtractWithLhasa(const std::string& coded, const std::string& original) {
    char dirTemplate[] = "/tmp/brevix-lzh-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    if (dir == nullptr) return "<mkdtemp failed>";
    const std::string archive = std::string(dir) + "/t.lzh";
    {
        std::ofstream out(archive, std::ios::binary);
        const std::string bytes = MakeLhaArchive("data.bin", "-lh1-", coded, original);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::string result;
    if (FILE* pipe = popen(("lhasa pq " + archive + " 2>/dev/null").c_str(), "r")) {
        char buffer[65536];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.append(buffer, n);
        if (pclose(pipe) != 0) result += "<lhasa reported an error>";
    }
    std::filesystem::remove_all(dir);
    return result;
}

}  // namespace brevix::test::lzh
