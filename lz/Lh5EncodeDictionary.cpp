// The encoder's sliding dictionary: a Patricia tree over the last 8,192 strings.
//
// Children hang in hash chains keyed by (node, first byte of the edge). Each branch
// point keeps a recent text position of a string below it; positions are passed up
// lazily (LH5_PERC_FLAG) instead of along the whole path at every insertion, and a
// new search starts from the node the previous match reached when that match was
// long, so finding the longest match costs time in proportion to its length.
#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "lz/Lh5Encoder.h"

namespace brevix::lh5 {

// The word compare of insert_node takes the lowest differing byte as the first one.
static_assert(std::endian::native == std::endian::little);

void Lh5Encoder::initSlide() {
    for (int i = LH5_DICSIZ; i < kNodeCount; ++i) {
        InitBranch(i, 1);
        lh5_position(i) = 0;
    }
    for (int i = LH5_DICSIZ; i < 2 * LH5_DICSIZ; ++i) lh5_parent(i) = 0;
    lh5_avail = 1;
    for (int i = 1; i < LH5_DICSIZ - 1; ++i) NodeNext(i) = static_cast<uint16_t>(i + 1);
    NodeNext(LH5_DICSIZ - 1) = 0;
    for (int i = kHashBase; i < kNextSize; ++i) ChainHead(i) = 0;
}

// The child of q whose edge begins with byte b, or 0. Node 0 acts as the chain's end
// marker by taking q as its parent for the search.
__attribute__((always_inline)) inline int Lh5Encoder::child(int q, int b) {
    int r = ChainHead(Hash(q, b));
    lh5_parent(0) = static_cast<uint16_t>(q);
    while (lh5_parent(r) != q) r = NodeNext(r);
    return r;
}

__attribute__((always_inline)) inline void Lh5Encoder::makechild(int q, int b, int r) {
    const int h = Hash(q, b);
    const int t = ChainHead(h);
    ChainHead(h) = static_cast<uint16_t>(r);
    NodeNext(r) = static_cast<uint16_t>(t);
    lh5_prev(t) = static_cast<uint16_t>(r);
    lh5_prev(r) = static_cast<uint16_t>(h);
    lh5_parent(r) = static_cast<uint16_t>(q);
    AddChild(q);
}

// Puts a new branch point above `old` where the current string leaves it, after
// lh5_match_len equal bytes.
__attribute__((always_inline)) inline void Lh5Encoder::split(int old) {
    const int node = lh5_avail;
    lh5_avail = NodeNext(node);
    int t = lh5_prev(old);
    lh5_prev(node) = static_cast<uint16_t>(t);
    lh5_next(t) = static_cast<uint16_t>(node);
    t = NodeNext(old);
    NodeNext(node) = static_cast<uint16_t>(t);
    lh5_prev(t) = static_cast<uint16_t>(node);
    lh5_parent(node) = lh5_parent(old);
    InitBranch(node, lh5_match_len);
    lh5_position(node) = static_cast<uint16_t>(lh5_pos);
    makechild(node, slide_text[lh5_match_pos + lh5_match_len], old);
    makechild(node, slide_text[lh5_pos + lh5_match_len], lh5_pos);
}

// Adds the string at lh5_pos and leaves its longest match in lh5_match_pos and
// lh5_match_len.
__attribute__((always_inline)) inline void Lh5Encoder::insert_node() {
    int q;
    int r;
    if (lh5_match_len >= 4) {
        // The string one byte on from the previous match matches at least one byte
        // less: start below the deepest node that still covers that much.
        --lh5_match_len;
        r = (lh5_match_pos + 1) | LH5_DICSIZ;
        while ((q = lh5_parent(r)) == 0) r = NodeNext(r);  // a replaced leaf names its successor
        while (lh5_level(q) >= lh5_match_len) {
            r = q;
            q = lh5_parent(q);
        }
        int t = q;
        while (lh5_position(t) & LH5_PERC_FLAG) {
            lh5_position(t) = static_cast<uint16_t>(lh5_pos);
            t = lh5_parent(t);
        }
        if (t < LH5_DICSIZ) lh5_position(t) = static_cast<uint16_t>(lh5_pos | LH5_PERC_FLAG);
    } else {
        q = slide_text[lh5_pos] + LH5_DICSIZ;
        const int c = slide_text[lh5_pos + 1];
        r = child(q, c);
        if (r == 0) {
            makechild(q, c, lh5_pos);
            lh5_match_len = 1;
            return;
        }
        lh5_match_len = 2;
    }
    int len = lh5_match_len;
    const int pos = lh5_pos;
    const uint8_t* const ours = &slide_text[static_cast<size_t>(pos)];
    for (;;) {
        int limit;
        int matchPos;
        if (r >= LH5_DICSIZ) {
            limit = LH5_MAXMATCH;
            matchPos = r;
        } else {
            limit = lh5_level(r);
            matchPos = lh5_position(r) & ~LH5_PERC_FLAG;
        }
        if (matchPos >= pos) matchPos -= LH5_DICSIZ;
        lh5_match_pos = matchPos;
        if (len < limit) {
            // Eight bytes at a time; the text has room behind its end for the last read.
            const uint8_t* const theirs = &slide_text[static_cast<size_t>(matchPos)];
            for (;;) {
                uint64_t x;
                uint64_t y;
                std::memcpy(&x, ours + len, 8);
                std::memcpy(&y, theirs + len, 8);
                if (x != y) {
                    len += std::countr_zero(x ^ y) >> 3;
                    if (len < limit) {
                        lh5_match_len = len;
                        split(r);
                        return;
                    }
                    len = limit;
                    break;
                }
                len += 8;
                if (len >= limit) {
                    len = limit;
                    break;
                }
            }
        }
        if (len >= LH5_MAXMATCH) break;
        lh5_position(r) = static_cast<uint16_t>(pos);
        q = r;
        const int c = ours[len];
        r = child(q, c);
        if (r == 0) {
            lh5_match_len = len;
            makechild(q, c, pos);
            return;
        }
        ++len;
    }
    lh5_match_len = len;
    // A leaf equal over the longest match length: the new string takes its place, and
    // the old leaf forwards to it.
    int t = lh5_prev(r);
    lh5_prev(lh5_pos) = static_cast<uint16_t>(t);
    lh5_next(t) = static_cast<uint16_t>(lh5_pos);
    t = NodeNext(r);
    NodeNext(lh5_pos) = static_cast<uint16_t>(t);
    lh5_prev(t) = static_cast<uint16_t>(lh5_pos);
    lh5_parent(lh5_pos) = static_cast<uint16_t>(q);
    lh5_parent(r) = 0;
    NodeNext(r) = static_cast<uint16_t>(lh5_pos);
}

// Removes the string that is leaving the window (the leaf at lh5_pos stands for the
// text 8,192 bytes back), and a branch point left with a single child.
__attribute__((always_inline)) inline void Lh5Encoder::delete_node() {
    if (lh5_parent(lh5_pos) == 0) return;
    int r = lh5_prev(lh5_pos);
    int s = NodeNext(lh5_pos);
    lh5_next(r) = static_cast<uint16_t>(s);
    lh5_prev(s) = static_cast<uint16_t>(r);
    r = lh5_parent(lh5_pos);
    lh5_parent(lh5_pos) = 0;
    RemoveChild(r);
    if (r >= LH5_DICSIZ || lh5_child_count(r) > 1) return;

    // r goes; its newest position moves up to the nearest ancestor still waiting for one.
    int t = lh5_position(r) & ~LH5_PERC_FLAG;
    if (t >= lh5_pos) t -= LH5_DICSIZ;
    // The remaining child, looked up first so that its chain loads overlap the walk.
    const int only = child(r, slide_text[t + lh5_level(r)]);
    s = t;
    int q = lh5_parent(r);
    int u;
    while ((u = lh5_position(q)) & LH5_PERC_FLAG) {
        u &= ~LH5_PERC_FLAG;
        if (u >= lh5_pos) u -= LH5_DICSIZ;
        if (u > s) s = u;
        lh5_position(q) = static_cast<uint16_t>(s | LH5_DICSIZ);
        q = lh5_parent(q);
    }
    if (q < LH5_DICSIZ) {
        u = lh5_position(q);
        if (u >= lh5_pos) u -= LH5_DICSIZ;
        if (u > s) s = u;
        lh5_position(q) = static_cast<uint16_t>(s | LH5_DICSIZ | LH5_PERC_FLAG);
    }

    // The remaining child takes r's place in r's parent.
    s = only;
    t = lh5_prev(s);
    u = NodeNext(s);
    lh5_next(t) = static_cast<uint16_t>(u);
    lh5_prev(u) = static_cast<uint16_t>(t);
    t = lh5_prev(r);
    lh5_next(t) = static_cast<uint16_t>(s);
    lh5_prev(s) = static_cast<uint16_t>(t);
    t = NodeNext(r);
    lh5_prev(t) = static_cast<uint16_t>(s);
    NodeNext(s) = static_cast<uint16_t>(t);
    lh5_parent(s) = lh5_parent(r);
    lh5_parent(r) = 0;
    NodeNext(r) = static_cast<uint16_t>(lh5_avail);
    lh5_avail = r;
}

// Fills the look-ahead at the start with up to 8,192 bytes; places after the end of the
// input hold spaces.
int Lh5Encoder::ReadInitialText() {
    uint8_t* const text = &slide_text[kFirstPosition];
    int n = 0;
    while (n < LH5_DICSIZ) {
        const std::span<const uint8_t> block = engine_.TakeBlock(static_cast<size_t>(LH5_DICSIZ - n));
        if (block.empty()) break;
        std::memcpy(text + n, block.data(), block.size());
        n += static_cast<int>(block.size());
    }
    std::fill(text + n, text + LH5_DICSIZ, 0x20);
    return n;
}

// Reads the next 8,192 bytes behind the moved text; returns how many came. Meeting the
// end of the input leaves a zero behind the last byte.
int Lh5Encoder::RefillText() {
    uint8_t* const text = &slide_text[kFirstPosition];
    int n = 0;
    while (n < LH5_DICSIZ) {
        const std::span<const uint8_t> block = engine_.TakeBlock(static_cast<size_t>(LH5_DICSIZ - n));
        if (block.empty()) {
            text[n] = 0;
            break;
        }
        std::memcpy(text + n, block.data(), block.size());
        n += static_cast<int>(block.size());
    }
    return n;
}

// The first position: nothing leaves the window yet.
void Lh5Encoder::first_match() { insert_node(); }

__attribute__((always_inline)) inline void Lh5Encoder::get_next_match() {
    --lh5_remainder;
    if (++lh5_pos == 2 * LH5_DICSIZ) {
        std::memmove(&slide_text[0], &slide_text[LH5_DICSIZ], LH5_DICSIZ + LH5_MAXMATCH);
        lh5_remainder += RefillText();
        lh5_pos = LH5_DICSIZ;
    }
    delete_node();
    insert_node();
}

// The parse: longest matches with a one-step lazy choice. It lives beside the
// dictionary so that the step to the next position is inlined into it.
void Lh5Encoder::Compress() {
    initSlide();
    code_buf[0] = 0;
    code_pos = 0;
    flag_mask = 0;
    flag_pos = 0;
    lh5_pos = kFirstPosition;
    lh5_remainder = ReadInitialText();
    if (lh5_remainder == 0) return;  // empty input codes to nothing at all

    lh5_match_pos = 0;
    lh5_match_len = 0;
    first_match();
    while (lh5_remainder > 0) {
        int lastLen = lh5_match_len;
        const int lastPos = lh5_match_pos;
        get_next_match();
        if (lh5_match_len > lh5_remainder) lh5_match_len = lh5_remainder;
        // A match is taken only if the next position does not offer a longer one.
        if (lh5_match_len > lastLen || lastLen < LH5_THRESHOLD) {
            OutputCodes(slide_text[lh5_pos - 1], 0);
        } else {
            OutputCodes(static_cast<unsigned>(lastLen + 256 - LH5_THRESHOLD),
                        static_cast<unsigned>(lh5_pos - lastPos - 2) & (LH5_DICSIZ - 1));
            while (--lastLen > 0) get_next_match();
            if (lh5_match_len > lh5_remainder) lh5_match_len = lh5_remainder;
        }
    }
    send_block();
    writer_.Finish();
}

}  // namespace brevix::lh5
