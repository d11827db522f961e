// Test helpers for the -lh5- coder: raw coding runs through the component, and inputs
// that exercise its windows, blocks and codes.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/Brevix.h"
#include "core/Engine.h"
#include "support/MemoryIo.h"
#include "support/RawCoding.h"
#include "support/Samples.h"

namespace brevix::test {

// The coded form of `input`, with no header and no output limit.
inline std::string Lh5Code(const std::string& input) { return RawCode(coLZH5, input); }

// The same through `component`, at its compression level.
inline std::string Lh5CodeWith(TBrevix& component, const std::string& input) {
    vcl::TMemoryStream source, dest;
    Fill(source, input);
    int32_t sum = 0;
    ProcessStreams(component, dest, source, INT32_MAX, 0, coLZH5, sum, cmCompress, false);
    return Contents(dest);
}

inline std::string Lh5CodeAt(TCompressionLevel level, const std::string& input) {
    TBrevix c;
    c.SetCompressionLevel(level);
    return Lh5CodeWith(c, input);
}

// Expands coded data to `size` bytes and checks them against `checksum` (raises
// EBadChecksum, ELZHBadDecodeTable...).
inline std::string Lh5Expand(const std::string& coded, int32_t size, uint32_t checksum) {
    TBrevix c;
    vcl::TMemoryStream source, dest;
    Fill(source, coded);
    c.DoExpand(dest, source, static_cast<int32_t>(coded.size()), size, static_cast<int32_t>(checksum), coLZH5, "LH5",
               0);
    return Contents(dest);
}

// Expands coded data to `size` bytes without any checksum test.
inline std::string Lh5ExpandRaw(const std::string& coded, int32_t size, bool* truncated = nullptr) {
    TBrevix c;
    vcl::TMemoryStream source, dest;
    Fill(source, coded);
    int32_t sum = 0;
    ProcessStreams(c, dest, source, static_cast<int32_t>(coded.size()), size, coLZH5, sum, cmExpand, false);
    if (truncated != nullptr) *truncated = EngineOf(c).InputTruncated();
    return Contents(dest);
}

// Bytes in which no three in a row repeat within 8,192 bytes of each other: every
// token is a literal. `n` is at most 2 x 65,280.
inline std::string NoMatchBytes(size_t n) {
    std::string s;
    for (uint32_t i = 256; s.size() < n; ++i) {
        s.push_back(static_cast<char>(i & 0xFF));
        s.push_back(static_cast<char>(i >> 8));
    }
    s.resize(n);
    return s;
}

// An input whose second block has a Huffman tree 17 levels deep. Its first block is
// 14,544 literals (a full buffer); the second holds matches of lengths 3 to 19 whose
// counts follow the Fibonacci series (1, 1, 2, ... 1,597 for length 3), the costliest
// shape of a deep tree, and 2,700 literals of one byte that sit beside the chain's
// root. A copy is kept only where nothing in the window lets the match at its start
// (or at the literal after it) run on, so each codes as exactly one token.
inline std::string DeepTreeInput() {
    constexpr char kLiteral = '\x7F';
    std::vector<int> lengths;
    uint32_t a = 1, b = 1;
    for (int length = 19; length >= 3; --length) {
        lengths.insert(lengths.end(), a, length);
        const uint32_t c = a + b;
        a = b;
        b = c;
    }
    std::mt19937 rng(17);
    std::shuffle(lengths.begin(), lengths.end(), rng);
    std::vector<bool> literalAfter(lengths.size(), false);
    std::fill(literalAfter.begin(), literalAfter.begin() + 2700, true);
    std::shuffle(literalAfter.begin(), literalAfter.end(), rng);

    std::string s = NoMatchBytes(14544);
    // Whether `what` occurs starting before `at`, within the window behind `at`.
    auto seenBefore = [&s](const std::string& what, size_t at) {
        const size_t found = s.find(what, at > 8191 ? at - 8191 : 0);
        return found < at;
    };
    for (size_t k = 0; k < lengths.size(); ++k) {
        const size_t length = static_cast<size_t>(lengths[k]);
        const size_t at = s.size();
        for (int attempt = 0;; ++attempt) {
            if (attempt == 10000) return {};
            const size_t from = at - 7900 + rng() % (7900 - length);
            const std::string piece = s.substr(from, length);
            s += piece;
            if (literalAfter[k]) s.push_back(kLiteral);
            bool ok = piece.find(kLiteral) == std::string::npos;
            if (ok && k > 0) {
                // The token before must not run on into this copy, and the copy before
                // must not be outdone by a longer match one byte later.
                const size_t prevLength = static_cast<size_t>(lengths[k - 1]);
                const size_t prevCopy = at - prevLength - (literalAfter[k - 1] ? 1 : 0);
                const size_t prev = at - (literalAfter[k - 1] ? 1 : prevLength);
                ok = !seenBefore(s.substr(prev, at - prev + (literalAfter[k - 1] ? 2 : 1)), prev) &&
                     !seenBefore(s.substr(prevCopy + 1, prevLength + 1), prevCopy + 1);
            }
            if (ok && literalAfter[k]) ok = !seenBefore(s.substr(at, length + 1), at);
            if (ok) break;
            s.resize(at);
        }
    }
    return s;
}

}  // namespace brevix::test
