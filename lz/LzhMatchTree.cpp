// The compressor's dictionary: every window position is a node of one of 4096 binary
// search trees ordered by the 60-byte strings that start there. The tree is chosen by
// the first byte and a 4-bit hash of the next two, which keeps the trees shallow.
//
// A search keeps the common prefix of the new string with the nearest node passed on
// each side; every node below lies between those two in sorted order, so it shares at
// least the shorter of the two prefixes and the comparison starts there. Eight bytes are
// compared at a time as big-endian numbers, which gives both the common length and the
// direction; one step down mostly costs one such comparison.
#include <algorithm>
#include <bit>
#include <cstring>

#include "lz/LzhState.h"

namespace brevix::lzh {

namespace {

inline int RootOf(const uint8_t* text, int r) {
    const unsigned x = static_cast<unsigned>(text[r + 1] ^ text[r + 2]);
    const unsigned h = (x ^ (x >> 4)) & 15;
    return kFirstRoot + text[r] + 256 * static_cast<int>(h);
}

// Eight bytes as a big-endian number: numbers compare as the byte strings do.
inline uint64_t Load64BigEndian(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// Length of the common prefix of the 60-byte strings at `key` and `node`, of which the
// first `known` bytes are equal; `above` is set when the key sorts at or above the node
// (and when they agree throughout). Reads nothing past the 60 bytes.
inline int CommonPrefix(const uint8_t* key, const uint8_t* node, int known, bool& above) {
    constexpr int kLastWord = LZH_MAX_MATCH - 8;
    int at = known;
    for (;;) {
        if (at > kLastWord) at = kLastWord;  // the last word overlaps bytes known equal
        const uint64_t x = Load64BigEndian(key + at);
        const uint64_t y = Load64BigEndian(node + at);
        if (x != y) {
            above = x > y;
            return at + (std::countl_zero(x ^ y) >> 3);
        }
        if (at == kLastWord) {
            above = true;
            return LZH_MAX_MATCH;
        }
        at += 8;
    }
}

// The two links of a node sit side by side, so that the way down is an index, not a
// choice between arrays. The roots use only their right link.
inline int16_t& Left(int16_t* kids, int x) { return kids[2 * x]; }
inline int16_t& Right(int16_t* kids, int x) { return kids[2 * x + 1]; }

}  // namespace

void LzhState::InitTree() {
    int16_t* const kids = lzh_kids.get();
    int16_t* const parent = lzh_parent.get();
    for (int i = kFirstRoot; i <= kFirstRoot + LZH_WINDOW - 1; ++i) Right(kids, i) = LZH_NIL;
    for (int i = 0; i < LZH_WINDOW; ++i) parent[i] = LZH_NIL;
}

namespace {

// Adds position r to its tree. With kFindMatch, the longest match met on the way (the
// nearest of equal length) goes to match_len and match_pos; without, they are left
// alone, for positions whose match the parse does not ask for.
template <bool kFindMatch>
__attribute__((always_inline)) inline void Insert(LzhState& state, int r) {
    const uint8_t* const text = state.lzh_text.get();
    int16_t* const kids = state.lzh_kids.get();
    int16_t* const parent = state.lzh_parent.get();
    const uint8_t* const key = text + r;

    Left(kids, r) = Right(kids, r) = LZH_NIL;
    // The best match so far as one number: its length above, and below it the
    // complement of its position, so that the larger number is the longer match or,
    // as long, the nearer one.
    unsigned best = 0;
    int p = RootOf(text, r);
    bool goRight = true;
    int belowPrefix = 0;  // common prefix with the last node the search went right of
    int abovePrefix = 0;  // ... and left of
    for (;;) {
        int16_t* const link = &kids[2 * p + (goRight ? 1 : 0)];
        if (*link == LZH_NIL) {
            *link = static_cast<int16_t>(r);
            parent[r] = static_cast<int16_t>(p);
            break;
        }
        p = *link;
        const int i = CommonPrefix(key, text + p, std::min(belowPrefix, abovePrefix), goRight);
        (goRight ? belowPrefix : abovePrefix) = i;
        if (kFindMatch) {
            // ((i + 1) << 12) - distance is i << 12 | (4096 - distance).
            const unsigned score = (static_cast<unsigned>(i + 1) << 12) - static_cast<unsigned>((r - p) & kWindowMask);
            best = score > best ? score : best;
        }
        if (i < LZH_MAX_MATCH) continue;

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
        break;
    }
    if (kFindMatch) {
        if ((best >> 12) <= LZH_THRESHOLD) best = 0;  // no match of three bytes or more
        state.match_len = static_cast<uint16_t>(best >> 12);
        if (best != 0) state.match_pos = static_cast<uint16_t>(kWindowMask - (best & kWindowMask));
    }
}

}  // namespace

__attribute__((always_inline)) inline void LzhState::InsertNode(int r) { Insert<true>(*this, r); }

__attribute__((always_inline)) inline void LzhState::DeleteNode(int p) {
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

// The parse: greedy longest match from the trees. It lives beside them so that their
// updates inline into it.
void LzhState::Compress() {
    AllocateWindowAndHuffman();
    huff_pairs.reset();  // only the decoder walks the tree
    AllocateMatchTrees();
    StartHuff();
    InitTree();
    FillWindow();
    uint8_t* const text = lzh_text.get();
    int s = 0;
    int r = kStartPosition;

    // The look-ahead: up to 60 bytes before the first token.
    int len = 0;
    while (len < LZH_MAX_MATCH) {
        const uint8_t c = engine.GetChar();
        if (engine.EndOfInput()) break;
        text[r + len] = c;
        ++len;
    }
    if (len == 0) return;

    // The 60 spaces before the data are in the dictionary from the start.
    for (int i = 1; i <= LZH_MAX_MATCH; ++i) InsertNode(r - i);
    InsertNode(r);

    while (len > 0) {
        if (match_len > len) match_len = static_cast<uint16_t>(len);
        if (match_len <= LZH_THRESHOLD) {
            match_len = 1;
            EncodeChar(text[r]);
        } else {
            EncodeChar(match_len + 253);
            EncodePosition(match_pos);
        }
        const int last = match_len;
        int i = 0;
        for (; i < last; ++i) {
            const uint8_t c = engine.GetChar();
            if (engine.EndOfInput()) break;
            DeleteNode(s);
            text[s] = c;
            if (s < LZH_MAX_MATCH - 1) text[s + LZH_WINDOW] = c;
            s = (s + 1) & kWindowMask;
            r = (r + 1) & kWindowMask;
            // Only the match at the position after this token is used.
            if (i + 1 < last) {
                Insert<false>(*this, r);
            } else {
                InsertNode(r);
            }
        }
        for (; i < last; ++i) {
            DeleteNode(s);
            s = (s + 1) & kWindowMask;
            r = (r + 1) & kWindowMask;
            if (--len != 0) InsertNode(r);
        }
    }
    EncodeEnd();
}

}  // namespace brevix::lzh
