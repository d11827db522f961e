// The sum of a block of bytes, wrapping at 32 bits: the checksum of the stored formats.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace brevix {

inline uint32_t ByteSum(const uint8_t* p, size_t n) {
    uint32_t sum = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sums of absolute differences against zero add sixteen bytes at a time.
    __m128i acc = _mm_setzero_si128();
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        acc = _mm_add_epi64(acc, _mm_sad_epu8(v, zero));
    }
    sum = static_cast<uint32_t>(_mm_cvtsi128_si64(acc) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(acc, acc)));
#endif
    for (; i < n; ++i) sum += p[i];
    return sum;
}

// The sum of the first n bytes (1 to 8) of a word whose first byte is the most significant.
inline uint32_t LeadingByteSum(uint64_t word, int n) {
    const uint64_t x = word & (~uint64_t{0} << (64 - 8 * n));
    const uint64_t pairs = (x & 0x00FF00FF00FF00FFull) + ((x >> 8) & 0x00FF00FF00FF00FFull);
    return static_cast<uint32_t>((pairs * 0x0001000100010001ull) >> 48);
}

}  // namespace brevix
