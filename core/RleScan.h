// Scans of the run-length encoder: where a span of plain literals ends, and how long a
// run of one byte value goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Rle.h"

namespace brevix {

// p[0] is a plain literal. Returns the first q after it that is the marker or starts a
// run of three (a byte that repeats the one before and is repeated by the one after), or
// end. A repeat at the very end of the block also stops the scan, since the next block
// may continue it. A pair of equal bytes otherwise codes as two literals, so it stays in
// the span.
inline const uint8_t* FindLiteralEnd(const uint8_t* p, const uint8_t* end) {
    const uint8_t* q = p + 1;
#if defined(__SSE2__)
    const __m128i marker = _mm_set1_epi8(static_cast<char>(kRLEMarker));
    for (; q + 17 <= end; q += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q - 1));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 1));
        const __m128i runOfThree = _mm_and_si128(_mm_cmpeq_epi8(v, before), _mm_cmpeq_epi8(v, after));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, marker), runOfThree));
        if (mask != 0) return q + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; q < end; ++q)
        if (*q == kRLEMarker || (*q == q[-1] && (q + 1 == end || q[1] == *q))) return q;
    return end;
}

// Number of bytes equal to b from p on, at most limit.
inline size_t CountRepeats(const uint8_t* p, const uint8_t* end, uint8_t b, size_t limit) {
    const size_t available = static_cast<size_t>(end - p) < limit ? static_cast<size_t>(end - p) : limit;
    size_t n = 0;
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi8(static_cast<char>(b));
    for (; n + 16 <= available; n += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, value)) ^ 0xFFFF;
        if (mask != 0) return n + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (n < available && p[n] == b) ++n;
    return n;
}

}  // namespace brevix
