// Test helpers for the -lh5- coder: raw coding runs through the component, and inputs
// that exercise its windows, blocks and codes.
#pragma once

#include <climits>
#include <cstdint>
#include <random>
#include <string>

#include "core/Brevix.h"
#include "support/MemoryIo.h"

namespace brevix::test {

// The coded form of `input`, with no header and no output limit.
inline std::string Lh5Code(const std::string& input) {
    TBrevix c;
    vcl::TMemoryStream source, dest;
    Fill(source, input);
    int32_t sum = 0;
    c.ProcessStreams(dest, source, INT32_MAX, 0, coLZH5, sum, cmCompress, false);
    return Contents(dest);
}

// Expands coded data to `size` bytes and checks them against `checksum` (raises
// EBadChecksum, ELZHBadDecodeTable...).
inline std::string Lh5Expand(const std::string& coded, int32_t size, uint32_t checksum) {
    TBrevix c;
    vcl::TMemoryStream source, dest;
    Fill(source, coded);
    c.DoExpand(dest, source, static_cast<int32_t>(coded.size()), size, static_cast<int32_t>(checksum), coLZH5,
               "LH5", 0);
    return Contents(dest);
}

// Expands coded data to `size` bytes without any checksum test.
inline std::string Lh5ExpandRaw(const std::string& coded, int32_t size, bool* truncated = nullptr) {
    TBrevix c;
    vcl::TMemoryStream source, dest;
    Fill(source, coded);
    int32_t sum = 0;
    c.ProcessStreams(dest, source, static_cast<int32_t>(coded.size()), size, coLZH5, sum, cmExpand, false);
    if (truncated != nullptr) *truncated = c.Engine().InputTruncated;
    return Contents(dest);
}

// Text-like data: words from a small vocabulary with a skewed choice, fixed seed.
inline std::string WordText(size_t n, uint32_t seed) {
    static const char* const words[] = {"the ", "window ", "of ", "a ", "match ", "code ", "block ", "tree ",
                                        "length ", "position\n", "and ", "Huffman ", "bits, ", "byte. "};
    std::mt19937 rng(seed);
    std::geometric_distribution<int> pick(0.25);
    std::string s;
    while (s.size() < n) s += words[pick(rng) % 14];
    s.resize(n);
    return s;
}

// Bytes whose frequencies fall off like a Fibonacci series: the Huffman tree of such
// a block is as deep as the alphabet allows, well beyond 16 levels.
inline std::string FibonacciSkewed(uint32_t seed) {
    std::string s;
    uint32_t a = 1, b = 1;
    for (int sym = 0; sym < 24; ++sym) {
        s.append(a, static_cast<char>('a' + sym));
        const uint32_t c = a + b;
        a = b;
        b = c;
    }
    // Shuffle so that no long matches hide the literal counts.
    std::mt19937 rng(seed);
    std::shuffle(s.begin(), s.end(), rng);
    return s;
}

}  // namespace brevix::test
