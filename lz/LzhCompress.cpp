// LZH compression: a greedy parse over the compressor's dictionary, in which every
// window position is a node of one of 4096 binary search trees ordered by the 60-byte
// strings that start there. The tree is chosen by the first byte and a 4-bit hash of
// the next two, which keeps the trees shallow.
//
// A search keeps the common prefix of the new string with the nearest node passed on
// each side; every node below lies between those two in sorted order, so it shares at
// least the shorter of the two prefixes and the comparison starts there. Eight bytes are
// compared at a time; the first differing byte gives the common length and the
// direction, so one step down mostly costs one such comparison.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "lz/LzCoders.h"
#include "lz/LzhEncoder.h"

namespace brevix {

namespace lzh {

namespace {

// The root link of each tree by the XOR of a string's second and third bytes, less the
// first byte: a 4-bit hash of them picks one of 16 groups of 256 trees.
constexpr std::array<uint16_t, 256> kRootLinkOfPair = [] {
    std::array<uint16_t, 256> links{};
    for (unsigned x = 0; x < 256; ++x) links[x] = static_cast<uint16_t>(kFirstRootLink + 256 * ((x ^ (x >> 4)) & 15));
    return links;
}();

// The index of the root link of r's tree.
inline unsigned RootLinkOf(const uint8_t* text, unsigned r) {
    return kRootLinkOfPair[text[r + 1] ^ text[r + 2]] + text[r];
}

// Eight bytes as they lie, least significant first: the lowest set bit of the
// difference of two such words falls in the first byte where they differ.
inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The two links of a node sit side by side, so that the way down is an index, not a
// choice between arrays.
inline uint16_t& Left(uint16_t* links, unsigned x) { return links[2 * x]; }
inline uint16_t& Right(uint16_t* links, unsigned x) { return links[2 * x + 1]; }
inline unsigned RightSlot(unsigned x) { return 2 * x + 1; }

}  // namespace

void LzhEncoder::InitTree() {
    uint16_t* const links = links_.get();
    uint16_t* const slot = slots_.get();
    for (int i = kFirstRootLink; i < kLinkCount; ++i) links[i] = LZH_NIL;
    for (int i = 0; i < LZH_WINDOW; ++i) slot[i] = kNoSlot;
}

namespace {

// The trees of one coding run, reached through pointers held here rather than in the
// state, so that stores into the window do not make the compiler fetch them again.
//
// A node knows the link that points at it (its slot), not its parent: taking a node out
// rewrites that link without asking on which side of its parent the node hangs, and the
// roots need only the one link each.
class MatchTrees {
public:
    MatchTrees(const uint8_t* text, uint16_t* links, uint16_t* slot) : text_(text), links_(links), slot_(slot) {}

    // Adds position r to its tree. With kFindMatch, returns the longest match met on the
    // way (the nearest of equal length) as its length << 12 | (4095 - distance), 0 for
    // none of three bytes or more; positions whose match the parse does not ask for
    // skip the scoring.
    template <bool kFindMatch>
    __attribute__((always_inline)) unsigned Insert(unsigned r) {
        uint16_t* const links = links_;
        const uint8_t* const key = text_ + r;
        Left(links, r) = Right(links, r) = LZH_NIL;
        unsigned best = 0;  // the best match so far, as Score() gives it
        unsigned at = RootLinkOf(text_, r);
        size_t belowPrefix = 0;  // common prefix with the last node the search went right of
        size_t abovePrefix = 0;  // ... and left of
        for (;;) {
            const unsigned p = links[at];
            if (p == LZH_NIL) {
                links[at] = static_cast<uint16_t>(r);
                slot_[r] = static_cast<uint16_t>(at);
                break;
            }
            const uint8_t* const node = text_ + p;
            // Every node below lies between the nearest nodes passed on either side, so
            // it shares the shorter of their prefixes with the key: the comparison starts
            // there. A word may reach up to seven bytes past the 60 of a string (the
            // window has room behind its mirror); a difference found there counts as none.
            size_t i = std::min(belowPrefix, abovePrefix);
            uint64_t diff;
            while ((diff = Load64(key + i) ^ Load64(node + i)) == 0) {
                i += 8;
                if (i >= LZH_MAX_MATCH) break;
            }
            if (diff != 0) i += static_cast<unsigned>(std::countr_zero(diff)) >> 3;
            if (i >= LZH_MAX_MATCH) {
                if (kFindMatch) best = std::max(best, Score(LZH_MAX_MATCH, r, p));
                ReplaceEqual(p, r);
                break;
            }
            if (kFindMatch) best = std::max(best, Score(i, r, p));
            // The way down as an index, and the prefix it updates, without a branch:
            // the direction is as good as random.
            const unsigned goRight = key[i] > node[i];
            belowPrefix = goRight ? i : belowPrefix;
            abovePrefix = goRight ? abovePrefix : i;
            at = 2 * p + goRight;
        }
        if (kFindMatch && (best >> 12) <= LZH_THRESHOLD) best = 0;
        return best;
    }

    // Takes p out of its tree; a node with two children gives its place to its
    // predecessor, the rightmost node of its left subtree.
    __attribute__((always_inline)) void Delete(unsigned p) {
        uint16_t* const links = links_;
        uint16_t* const slot = slot_;
        const unsigned at = slot[p];
        if (at == kNoSlot) return;
        unsigned q;
        if (Right(links, p) == LZH_NIL) {
            q = Left(links, p);
        } else if (Left(links, p) == LZH_NIL) {
            q = Right(links, p);
        } else {
            q = Left(links, p);
            if (Right(links, q) != LZH_NIL) {
                do {
                    q = Right(links, q);
                } while (Right(links, q) != LZH_NIL);
                // q's left subtree takes q's place, q takes p's left subtree.
                const unsigned from = slot[q];
                links[from] = Left(links, q);
                slot[Left(links, q)] = static_cast<uint16_t>(from);
                Left(links, q) = Left(links, p);
                slot[Left(links, p)] = static_cast<uint16_t>(2 * q);
            }
            Right(links, q) = Right(links, p);
            slot[Right(links, p)] = static_cast<uint16_t>(RightSlot(q));
        }
        // q may be LZH_NIL, whose slot entry is a scratch cell.
        slot[q] = static_cast<uint16_t>(at);
        links[at] = static_cast<uint16_t>(q);
        slot[p] = kNoSlot;
    }

private:
    // A match of `length` bytes at p for the string at r as one number: the length
    // above, the complement of the distance below, so that the larger number is the
    // longer match or, as long, the nearer one.
    static unsigned Score(size_t length, unsigned r, unsigned p) {
        // ((length + 1) << 12) - distance is length << 12 | (4096 - distance).
        return ((static_cast<unsigned>(length) + 1) << 12) - ((r - p) & kWindowMask);
    }

    // r's string equals p's: r takes p's place and the older position leaves.
    void ReplaceEqual(unsigned p, unsigned r) {
        uint16_t* const links = links_;
        uint16_t* const slot = slot_;
        const unsigned at = slot[p];
        Left(links, r) = Left(links, p);
        Right(links, r) = Right(links, p);
        slot[Left(links, p)] = static_cast<uint16_t>(2 * r);
        slot[Right(links, p)] = static_cast<uint16_t>(RightSlot(r));
        links[at] = static_cast<uint16_t>(r);
        slot[r] = static_cast<uint16_t>(at);
        slot[p] = kNoSlot;
    }

    const uint8_t* const text_;
    uint16_t* const links_;
    uint16_t* const slot_;
};

}  // namespace

// The block is taken when its first byte is needed, which is when GetChar would
// refill. Once the input has ended the engine is asked byte by byte, as before.
bool LzhEncoder::NextInputBlock(uint8_t& c) {
    if (engine_.EndOfInput()) {
        c = engine_.GetChar();
        return !engine_.EndOfInput();
    }
    const std::span<const uint8_t> block = engine_.TakeBlock();
    if (block.empty()) return false;
    in_pos_ = block.data();
    in_end_ = in_pos_ + block.size();
    c = *in_pos_++;
    return true;
}

// The parse: greedy longest match from the trees. It lives beside them so that their
// updates inline into it.
void LzhEncoder::Compress() {
    lzh_text = NewWindow();
    code_.Allocate(false);
    links_ = ZeroedArray<uint16_t>(kLinkCount);
    slots_ = ZeroedArray<uint16_t>(kSlotCount);
    code_.StartHuff();
    InitTree();
    uint8_t* const text = lzh_text.get();
    MatchTrees trees(text, links_.get(), slots_.get());
    // The position coded next; the oldest one in the window, the next to leave, is 60
    // past it (behind the look-ahead).
    unsigned r = kStartPosition;
    auto oldest = [&r] { return (r + LZH_MAX_MATCH) & kWindowMask; };
    // The engine's block is read through locals, so that taking a byte stores nothing.
    const uint8_t* in = in_pos_;
    const uint8_t* end = in_end_;
    auto nextByte = [&]() -> int {
        if (in != end) return *in++;
        in_pos_ = in;
        uint8_t c;
        const bool more = NextInputBlock(c);
        in = in_pos_;
        end = in_end_;
        return more ? c : -1;
    };
    unsigned matchLen = 0;
    unsigned matchPos = 0;
    auto findMatch = [&](unsigned at) {
        const unsigned best = trees.Insert<true>(at);
        matchLen = best >> 12;
        if (best != 0) matchPos = kWindowMask - (best & kWindowMask);
    };
    // The next input byte takes the oldest position's place; false at the end of the
    // input.
    auto advance = [&]() {
        const int c = nextByte();
        if (c < 0) return false;
        const unsigned s = oldest();
        trees.Delete(s);
        text[s] = static_cast<uint8_t>(c);
        if (s < LZH_MAX_MATCH - 1) text[s + LZH_WINDOW] = static_cast<uint8_t>(c);
        r = (r + 1) & kWindowMask;
        return true;
    };

    // The look-ahead: up to 60 bytes before the first token.
    unsigned len = 0;
    while (len < LZH_MAX_MATCH) {
        const int c = nextByte();
        if (c < 0) break;
        text[r + len] = static_cast<uint8_t>(c);
        ++len;
    }
    if (len == 0) return;

    // The 60 spaces before the data are in the dictionary from the start.
    for (unsigned i = 1; i <= LZH_MAX_MATCH; ++i) findMatch(r - i);
    findMatch(r);

    while (len > 0) {
        unsigned last = std::min(matchLen, len);
        if (last <= LZH_THRESHOLD) {
            last = 1;
            EncodeChar(text[r]);
        } else {
            EncodeChar(static_cast<int>(last) + 253);
            EncodePosition(matchPos);
        }
        // Only the match at the position after this token is used.
        unsigned i = 0;
        while (i + 1 < last && advance()) {
            trees.Insert<false>(r);
            ++i;
        }
        if (i + 1 == last && advance()) {
            findMatch(r);
            ++i;
        }
        // The input has ended: the look-ahead shrinks.
        for (; i < last; ++i) {
            trees.Delete(oldest());
            r = (r + 1) & kWindowMask;
            if (--len != 0) findMatch(r);
        }
    }
    in_pos_ = in;
    EncodeEnd();
}

}  // namespace lzh

void CompressLZH(TCodingEngine& engine) {
    lzh::LzhEncoder state(engine);
    state.Compress();
}

}  // namespace brevix
