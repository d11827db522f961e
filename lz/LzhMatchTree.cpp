// The compressor's dictionary: every window position is a node of one of 4096 binary
// search trees ordered by the 60-byte strings that start there. The tree is chosen by
// the first byte and a 4-bit hash of the next two, which keeps the trees shallow; each
// node remembers how many leading bytes it shares with its parent (lzh_same), so a
// search skips bytes already known equal.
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

// Offset of the first byte, from offset i on, where the strings at a and b differ, or
// LZH_MAX_MATCH when they agree up to there. Eight bytes at a time while a whole word
// stays inside the 60 bytes, so nothing past the window's mirror is read.
inline int MatchExtent(const uint8_t* a, const uint8_t* b, int i) {
    for (; i + 8 <= LZH_MAX_MATCH; i += 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return i + (std::countr_zero(x ^ y) >> 3);
    }
    while (i < LZH_MAX_MATCH && a[i] == b[i]) ++i;
    return i;
}

// Distance back from r to p, minus one.
inline uint16_t PositionOf(int r, int p) { return static_cast<uint16_t>(((r - p) & kWindowMask) - 1); }

}  // namespace

void LzhState::InitTree() {
    int16_t* const right = lzh_right.get();
    int16_t* const parent = lzh_parent.get();
    for (int i = kFirstRoot; i <= kFirstRoot + LZH_WINDOW - 1; ++i) right[i] = LZH_NIL;
    for (int i = 0; i < LZH_WINDOW; ++i) parent[i] = LZH_NIL;
}

void LzhState::InsertNode(int r) {
    const uint8_t* const text = lzh_text.get();
    int16_t* const left = lzh_left.get();
    int16_t* const right = lzh_right.get();
    int16_t* const parent = lzh_parent.get();
    uint8_t* const same = lzh_same.get();
    const uint8_t* const key = text + r;

    left[r] = right[r] = LZH_NIL;
    match_len = 0;
    int p = RootOf(text, r);
    int i = 1;           // leading bytes known equal
    bool goRight = true;
    for (;;) {
        int16_t* const link = goRight ? &right[p] : &left[p];
        if (*link == LZH_NIL) {
            *link = static_cast<int16_t>(r);
            parent[r] = static_cast<int16_t>(p);
            same[r] = static_cast<uint8_t>(i);
            return;
        }
        p = *link;
        const int j = same[p];
        const uint8_t* const node = text + p;
        if (i > j) {
            // r agrees with the parent beyond the point where p leaves it.
            i = j;
            goRight = key[i] >= node[i];
        } else if (i == j) {
            i = MatchExtent(key, node, i);
            goRight = i == LZH_MAX_MATCH || key[i] >= node[i];
        }
        // i < j: p agrees with the parent past where r leaves it, so r differs from p
        // at the same offset and in the same direction.
        if (i > LZH_THRESHOLD) {
            if (i > match_len) {
                match_pos = PositionOf(r, p);
                match_len = static_cast<uint16_t>(i);
                if (i >= LZH_MAX_MATCH) break;
            } else if (i == match_len) {
                const uint16_t pos = PositionOf(r, p);
                if (pos < match_pos) match_pos = pos;
            }
        }
    }

    // r's string equals p's: r takes p's place and the older position leaves.
    same[r] = same[p];
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = static_cast<int16_t>(r);
    parent[right[p]] = static_cast<int16_t>(r);
    const int up = parent[p];
    if (right[up] == p) {
        right[up] = static_cast<int16_t>(r);
    } else {
        left[up] = static_cast<int16_t>(r);
    }
    parent[p] = LZH_NIL;
}

// Sets the shared-prefix length of q under its new parent p, the first n bytes being
// known equal.
void LzhState::link(int n, int p, int q) {
    uint8_t* const same = lzh_same.get();
    if (p >= LZH_NIL) {
        same[q] = 1;
        return;
    }
    const uint8_t* const text = lzh_text.get();
    same[q] = static_cast<uint8_t>(MatchExtent(text + p, text + q, n));
}

// Node r takes the place of node q under parent p.
void LzhState::linknode(int p, int q, int r) {
    uint8_t* const same = lzh_same.get();
    if (same[q] == same[r]) {
        link(same[q], p, r);
    } else if (same[q] < same[r]) {
        same[r] = same[q];
    }
}

void LzhState::DeleteNode(int p) {
    int16_t* const left = lzh_left.get();
    int16_t* const right = lzh_right.get();
    int16_t* const parent = lzh_parent.get();
    if (parent[p] == LZH_NIL) return;
    int q;
    if (right[p] == LZH_NIL) {
        q = left[p];
        if (q != LZH_NIL) linknode(parent[p], p, q);
    } else if (left[p] == LZH_NIL) {
        q = right[p];
        linknode(parent[p], p, q);
    } else {
        q = left[p];
        if (right[q] != LZH_NIL) {
            // The predecessor of p: the rightmost node of its left subtree.
            do {
                q = right[q];
            } while (right[q] != LZH_NIL);
            if (left[q] != LZH_NIL) linknode(parent[q], q, left[q]);
            link(1, q, left[p]);
            right[parent[q]] = left[q];
            parent[left[q]] = parent[q];
            left[q] = left[p];
            parent[left[p]] = static_cast<int16_t>(q);
        }
        link(1, parent[p], q);
        link(1, q, right[p]);
        right[q] = right[p];
        parent[right[p]] = static_cast<int16_t>(q);
    }
    parent[q] = parent[p];
    const int up = parent[p];
    if (right[up] == p) {
        right[up] = static_cast<int16_t>(q);
    } else {
        left[up] = static_cast<int16_t>(q);
    }
    parent[p] = LZH_NIL;
}

}  // namespace brevix::lzh
