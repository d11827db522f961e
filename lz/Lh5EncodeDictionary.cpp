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
        InitBranch(i, 1, 0);
        lh5_position(i) = 0;
    }
    for (int i = LH5_DICSIZ; i < 2 * LH5_DICSIZ; ++i) lh5_parent(i) = 0;
    lh5_avail = 1;
    for (int i = 1; i < LH5_DICSIZ - 1; ++i) NodeNext(i) = static_cast<uint16_t>(i + 1);
    NodeNext(LH5_DICSIZ - 1) = 0;
    lh5_head.fill(0);
}

// The child of q whose edge begins with byte b, or 0. Node 0 acts as the chain's end
// marker by taking q as its parent for the search.
__attribute__((always_inline)) inline int Lh5Encoder::child(int q, int b) {
    int r = HeadAt(Hash(static_cast<unsigned>(q), static_cast<unsigned>(b)));
    lh5_parent(0) = static_cast<uint16_t>(q);
    while (lh5_parent(r) != q) r = NodeNext(r);
    return r;
}

// Hangs r below q in the chain of (q, b); the caller counts it as q's child.
__attribute__((always_inline)) inline void Lh5Encoder::LinkChild(int q, int b, int r) {
    const unsigned slot = Hash(static_cast<unsigned>(q), static_cast<unsigned>(b));
    const int t = HeadAt(slot);
    HeadAt(slot) = static_cast<uint16_t>(r);
    NodeNext(r) = static_cast<uint16_t>(t);
    lh5_prev(t) = static_cast<uint16_t>(r);
    lh5_prev(r) = static_cast<uint16_t>(HeadLink(slot));
    lh5_parent(r) = static_cast<uint16_t>(q);
}

__attribute__((always_inline)) inline void Lh5Encoder::makechild(int q, int b, int r) {
    LinkChild(q, b, r);
    AddChild(q);
}

// Puts a new branch point above `old` where the string at pos leaves it, after
// matchLen bytes equal to the string at matchPos.
__attribute__((always_inline)) inline void Lh5Encoder::split(int old, int pos, int matchPos, int matchLen) {
    const int node = lh5_avail;
    lh5_avail = NodeNext(node);
    int t = lh5_prev(old);
    lh5_prev(node) = static_cast<uint16_t>(t);
    lh5_next(t) = static_cast<uint16_t>(node);
    t = NodeNext(old);
    NodeNext(node) = static_cast<uint16_t>(t);
    lh5_prev(t) = static_cast<uint16_t>(node);
    lh5_parent(node) = lh5_parent(old);
    InitBranch(node, matchLen, 2);
    lh5_position(node) = static_cast<uint16_t>(pos);
    // Unsigned sums: the indexes need no sign extension.
    LinkChild(node, slide_text[static_cast<unsigned>(matchPos + matchLen)], old);
    LinkChild(node, slide_text[static_cast<unsigned>(pos + matchLen)], pos);
}

// Adds the string at pos and leaves its longest match in matchPos and matchLen, which
// come in holding the previous position's match. `differs` tells whether the previous
// string and the one at matchPos are known to differ in the byte after the match (a
// compare found it); it is left telling the same of this position's match.
__attribute__((always_inline)) inline void Lh5Encoder::insert_node(const int pos, int& matchPos, int& matchLen,
                                                                   bool& differs) {
    int q;
    int r;
    if (matchLen >= 4) {
        // The string one byte on from the previous match matches at least one byte
        // less: start below the deepest node that still covers that much.
        --matchLen;
        r = (matchPos + 1) | LH5_DICSIZ;
        q = lh5_parent(r);
        if (q == 0) {
            // A replaced leaf names its successor. (A leaf just deleted has no parent
            // either; either way this is not the leaf at matchPos + 1 in the window.)
            differs = false;
            do r = NodeNext(r);
            while ((q = lh5_parent(r)) == 0);
        }
        while (lh5_level(q) >= matchLen) {
            r = q;
            q = lh5_parent(q);
        }
        int t = q;
        while (lh5_position(t) & LH5_PERC_FLAG) {
            lh5_position(t) = static_cast<uint16_t>(pos);
            t = lh5_parent(t);
        }
        if (t < LH5_DICSIZ) lh5_position(t) = static_cast<uint16_t>(pos | LH5_PERC_FLAG);
        if (differs && r >= LH5_DICSIZ) {
            // r is still the leaf of the string at matchPos + 1, and that string differs
            // from ours in byte matchLen, since the previous ones differed one byte on:
            // the compare below would stop at once, so split without it.
            matchPos = r >= pos ? r - LH5_DICSIZ : r;
            split(r, pos, matchPos, matchLen);
            return;
        }
    } else {
        q = slide_text[pos] + LH5_DICSIZ;
        const int c = slide_text[pos + 1];
        r = child(q, c);
        if (r == 0) {
            makechild(q, c, pos);
            matchLen = 1;
            return;
        }
        matchLen = 2;
    }
    int len = matchLen;
    const uint8_t* const ours = &slide_text[static_cast<size_t>(pos)];
    for (;;) {
        int limit;
        int nodePos;
        if (r >= LH5_DICSIZ) {
            limit = LH5_MAXMATCH;
            nodePos = r;
        } else {
            limit = lh5_level(r);
            nodePos = lh5_position(r) & ~LH5_PERC_FLAG;
        }
        if (nodePos >= pos) nodePos -= LH5_DICSIZ;
        matchPos = nodePos;
        if (len < limit) {
            // Eight bytes at a time; the text has room behind its end for the last read.
            const uint8_t* const theirs = &slide_text[static_cast<size_t>(nodePos)];
            for (;;) {
                uint64_t x;
                uint64_t y;
                std::memcpy(&x, ours + len, 8);
                std::memcpy(&y, theirs + len, 8);
                if (x != y) {
                    len += std::countr_zero(x ^ y) >> 3;
                    if (len < limit) {
                        matchLen = len;
                        split(r, pos, matchPos, matchLen);
                        differs = true;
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
            matchLen = len;
            makechild(q, c, pos);
            differs = false;
            return;
        }
        ++len;
    }
    matchLen = len;
    differs = false;
    // A leaf equal over the longest match length: the new string takes its place, and
    // the old leaf forwards to it.
    int t = lh5_prev(r);
    lh5_prev(pos) = static_cast<uint16_t>(t);
    lh5_next(t) = static_cast<uint16_t>(pos);
    t = NodeNext(r);
    NodeNext(pos) = static_cast<uint16_t>(t);
    lh5_prev(t) = static_cast<uint16_t>(pos);
    lh5_parent(pos) = static_cast<uint16_t>(q);
    lh5_parent(r) = 0;
    NodeNext(r) = static_cast<uint16_t>(pos);
}

// Removes the string that is leaving the window (the leaf at pos stands for the
// text 8,192 bytes back), and a branch point left with a single child.
__attribute__((always_inline)) inline void Lh5Encoder::delete_node(const int pos) {
    if (lh5_parent(pos) == 0) return;
    int r = lh5_prev(pos);
    int s = NodeNext(pos);
    lh5_next(r) = static_cast<uint16_t>(s);
    lh5_prev(s) = static_cast<uint16_t>(r);
    r = lh5_parent(pos);
    lh5_parent(pos) = 0;
    RemoveChild(r);
    if (r >= LH5_DICSIZ || lh5_child_count(r) > 1) return;

    // r goes; its newest position moves up to the nearest ancestor still waiting for one.
    int t = lh5_position(r) & ~LH5_PERC_FLAG;
    if (t >= pos) t -= LH5_DICSIZ;
    // The remaining child, looked up first so that its chain loads overlap the walk.
    const int only = child(r, slide_text[t + lh5_level(r)]);
    s = t;
    int q = lh5_parent(r);
    int u;
    while ((u = lh5_position(q)) & LH5_PERC_FLAG) {
        u &= ~LH5_PERC_FLAG;
        if (u >= pos) u -= LH5_DICSIZ;
        if (u > s) s = u;
        lh5_position(q) = static_cast<uint16_t>(s | LH5_DICSIZ);
        q = lh5_parent(q);
    }
    if (q < LH5_DICSIZ) {
        u = lh5_position(q);
        if (u >= pos) u -= LH5_DICSIZ;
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

// Moves the text down by the window size when the position reaches its end and reads
// what follows; returns how many bytes came.
__attribute__((noinline)) int Lh5Encoder::SlideText() {
    std::memmove(&slide_text[0], &slide_text[LH5_DICSIZ], LH5_DICSIZ + LH5_MAXMATCH);
    return RefillText();
}

// The parse: longest matches with a one-step lazy choice. It lives beside the
// dictionary so that the step to the next position is inlined into it; the position
// and the current match stay in locals, out of the encoder's memory.
void Lh5Encoder::Compress() {
    initSlide();
    code_buf[0] = 0;
    code_pos = 0;
    flag_mask = 0;
    flag_pos = 0;
    int pos = kFirstPosition;
    int remainder = ReadInitialText();
    if (remainder == 0) return;  // empty input codes to nothing at all

    int matchPos = 0;
    int matchLen = 0;
    bool differs = false;
    insert_node(pos, matchPos, matchLen, differs);  // nothing leaves the window yet
    auto next = [&]() __attribute__((always_inline)) {
        --remainder;
        if (++pos == 2 * LH5_DICSIZ) {
            remainder += SlideText();
            pos = LH5_DICSIZ;
        }
        delete_node(pos);
        insert_node(pos, matchPos, matchLen, differs);
    };
    // Near the end a match is cut to the bytes left, and the strings go on agreeing.
    auto cut = [&]() __attribute__((always_inline)) {
        if (matchLen > remainder) {
            matchLen = remainder;
            differs = false;
        }
    };
    while (remainder > 0) {
        int lastLen = matchLen;
        const int lastPos = matchPos;
        next();
        cut();
        // A match is taken only if the next position does not offer a longer one.
        if (matchLen > lastLen || lastLen < LH5_THRESHOLD) {
            OutputCodes(slide_text[pos - 1], 0);
        } else {
            OutputCodes(static_cast<unsigned>(lastLen + 256 - LH5_THRESHOLD),
                        static_cast<unsigned>(pos - lastPos - 2) & (LH5_DICSIZ - 1));
            while (--lastLen > 0) next();
            cut();
        }
    }
    send_block();
    writer_.Finish();
}

}  // namespace brevix::lh5
