// The compressor's dictionary: every window position is a node of one of 4096 binary
// search trees ordered by the 60-byte strings that start there. The tree is chosen by
// the first byte and a 4-bit hash of the next two, which keeps the trees shallow.
//
// A search compares the new string with each node on its way from the start, a word at
// a time against the new string's words loaded once; the word that differs gives both
// the common length and the direction, so one step down costs one load of the node's
// text and one of its link.
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "lz/LzhState.h"

namespace brevix::lzh {

namespace {

inline int RootOf(const uint8_t* text, int r) {
    const unsigned x = static_cast<unsigned>(text[r + 1] ^ text[r + 2]);
    const unsigned h = (x ^ (x >> 4)) & 15;
    return kFirstRoot + text[r] + 256 * static_cast<int>(h);
}

[[maybe_unused]] inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

[[maybe_unused]] inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

#if defined(__SSE2__)
// The 60 bytes of a string as four 16-byte vectors (the last one overlapping the third,
// so that nothing past the 60 bytes is read). A comparison yields a bit per byte for
// "equal" and for "at or above", and the first unequal byte settles both answers.
struct Key {
    __m128i v0, v1, v2, v3;

    explicit Key(const uint8_t* s)
        : v0(Load(s)), v1(Load(s + 16)), v2(Load(s + 32)), v3(Load(s + 44)) {}

    static __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static unsigned Equal(__m128i a, __m128i b) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, b)));
    }
    static unsigned AtOrAbove(__m128i a, __m128i b) {
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(a, b), a)));
    }

    // Length of the common prefix with the string at `node` (LZH_MAX_MATCH when they
    // agree throughout); `above` is set when the key sorts at or above it.
    int Compare(const uint8_t* node, bool& above) const {
        const __m128i y0 = Load(node);
        const __m128i y1 = Load(node + 16);
        const uint32_t equal = Equal(v0, y0) | Equal(v1, y1) << 16;
        if (equal != 0xFFFFFFFFu) {
            const int i = std::countr_one(equal);
            above = ((AtOrAbove(v0, y0) | AtOrAbove(v1, y1) << 16) >> i) & 1;
            return i;
        }
        // Bytes 32..59: the fourth vector's bytes 4..15 are bytes 48..59.
        const __m128i y2 = Load(node + 32);
        const __m128i y3 = Load(node + 44);
        const uint32_t equal2 = Equal(v2, y2) | (Equal(v3, y3) >> 4) << 16 | 0xF0000000u;
        if (equal2 == 0xFFFFFFFFu) {
            above = true;
            return LZH_MAX_MATCH;
        }
        const int i = std::countr_one(equal2);
        above = ((AtOrAbove(v2, y2) | (AtOrAbove(v3, y3) >> 4) << 16) >> i) & 1;
        return 32 + i;
    }
};
#else
// The 60 bytes of a string as seven words and a 4-byte tail, in the order of memory, so
// that the lowest differing bit of two words lies in their first differing byte.
struct Key {
    uint64_t word[7];
    uint32_t tail;

    explicit Key(const uint8_t* s) {
        for (int w = 0; w < 7; ++w) word[w] = Load64(s + 8 * w);
        tail = Load32(s + 56);
    }

    // Length of the common prefix with the string at `node` (LZH_MAX_MATCH when they
    // agree throughout); `above` is set when the key sorts at or above it.
    int Compare(const uint8_t* node, bool& above) const {
        for (int w = 0; w < 7; ++w) {
            const uint64_t y = Load64(node + 8 * w);
            const uint64_t d = word[w] ^ y;
            if (d != 0) {
                const int shift = std::countr_zero(d) & ~7;
                above = ((word[w] >> shift) & 0xFF) >= ((y >> shift) & 0xFF);
                return 8 * w + (shift >> 3);
            }
        }
        const uint32_t y = Load32(node + 56);
        const uint32_t d = tail ^ y;
        if (d != 0) {
            const int shift = std::countr_zero(d) & ~7;
            above = ((tail >> shift) & 0xFF) >= ((y >> shift) & 0xFF);
            return 56 + (shift >> 3);
        }
        above = true;
        return LZH_MAX_MATCH;
    }
};
#endif

// The two links of a node sit side by side, so that the way down is an index, not a
// choice between arrays. The roots use only their right link.
inline int16_t& Left(int16_t* kids, int x) { return kids[2 * x]; }
inline int16_t& Right(int16_t* kids, int x) { return kids[2 * x + 1]; }

// Distance back from r to p, minus one.
inline uint16_t PositionOf(int r, int p) { return static_cast<uint16_t>(((r - p) & kWindowMask) - 1); }

}  // namespace

void LzhState::InitTree() {
    int16_t* const kids = lzh_kids.get();
    int16_t* const parent = lzh_parent.get();
    for (int i = kFirstRoot; i <= kFirstRoot + LZH_WINDOW - 1; ++i) Right(kids, i) = LZH_NIL;
    for (int i = 0; i < LZH_WINDOW; ++i) parent[i] = LZH_NIL;
}

void LzhState::InsertNode(int r) {
    const uint8_t* const text = lzh_text.get();
    int16_t* const kids = lzh_kids.get();
    int16_t* const parent = lzh_parent.get();
    const Key key(text + r);

    Left(kids, r) = Right(kids, r) = LZH_NIL;
    // The best match so far as one number: its length above, and below it the
    // complement of its position, so that the larger number is the longer match or,
    // as long, the nearer one. 0 while no match of three bytes or more was seen.
    unsigned best = 0;
    int p = RootOf(text, r);
    bool goRight = true;
    for (;;) {
        int16_t* const link = &kids[2 * p + (goRight ? 1 : 0)];
        if (*link == LZH_NIL) {
            *link = static_cast<int16_t>(r);
            parent[r] = static_cast<int16_t>(p);
            break;
        }
        p = *link;
        const int i = key.Compare(text + p, goRight);
        const unsigned score = static_cast<unsigned>(i) << 12 | (kWindowMask - PositionOf(r, p));
        const unsigned candidate = i > LZH_THRESHOLD ? score : 0;
        best = candidate > best ? candidate : best;
        if (i >= LZH_MAX_MATCH) break;
    }
    match_len = static_cast<uint16_t>(best >> 12);
    if (best != 0) match_pos = static_cast<uint16_t>(kWindowMask - (best & kWindowMask));
    if (match_len < LZH_MAX_MATCH) return;

    // r's string equals p's: r takes p's place and the older position leaves.
    parent[r] = parent[p];
    Left(kids, r) = Left(kids, p);
    Right(kids, r) = Right(kids, p);
    parent[Left(kids, p)] = static_cast<int16_t>(r);
    parent[Right(kids, p)] = static_cast<int16_t>(r);
    const int up = parent[p];
    if (Right(kids, up) == p) {
        Right(kids, up) = static_cast<int16_t>(r);
    } else {
        Left(kids, up) = static_cast<int16_t>(r);
    }
    parent[p] = LZH_NIL;
}

void LzhState::DeleteNode(int p) {
    int16_t* const kids = lzh_kids.get();
    int16_t* const parent = lzh_parent.get();
    if (parent[p] == LZH_NIL) return;
    int q;
    if (Right(kids, p) == LZH_NIL) {
        q = Left(kids, p);
    } else if (Left(kids, p) == LZH_NIL) {
        q = Right(kids, p);
    } else {
        q = Left(kids, p);
        if (Right(kids, q) != LZH_NIL) {
            // The predecessor of p: the rightmost node of its left subtree.
            do {
                q = Right(kids, q);
            } while (Right(kids, q) != LZH_NIL);
            Right(kids, parent[q]) = Left(kids, q);
            parent[Left(kids, q)] = parent[q];
            Left(kids, q) = Left(kids, p);
            parent[Left(kids, p)] = static_cast<int16_t>(q);
        }
        Right(kids, q) = Right(kids, p);
        parent[Right(kids, p)] = static_cast<int16_t>(q);
    }
    parent[q] = parent[p];
    const int up = parent[p];
    if (Right(kids, up) == p) {
        Right(kids, up) = static_cast<int16_t>(q);
    } else {
        Left(kids, up) = static_cast<int16_t>(q);
    }
    parent[p] = LZH_NIL;
}

}  // namespace brevix::lzh
