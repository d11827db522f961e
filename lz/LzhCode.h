// What the LZH compressor and expander share: a 4 KB sliding window whose literals and
// match lengths are coded with an adaptive Huffman code and whose match positions carry
// a fixed prefix code for their upper six bits. The bitstream is the one of -lh1-.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "lz/MatchCopy.h"

namespace brevix::lzh {

constexpr int LZH_WINDOW = 4096;
constexpr int LZH_MAX_MATCH = 60;
constexpr int LZH_THRESHOLD = 2;
constexpr int LZH_SYMBOLS = 314;                    // 256 literals + lengths 3..60
constexpr int LZH_TREE_SIZE = 2 * LZH_SYMBOLS - 1;  // 627
constexpr int LZH_ROOT = LZH_TREE_SIZE - 1;         // 626
constexpr unsigned LZH_MAX_FREQ = 32768;
constexpr int LZH_NIL = LZH_WINDOW;  // empty link in the match trees
constexpr uint8_t kWindowFill = 0x20;
constexpr int kStartPosition = LZH_WINDOW - LZH_MAX_MATCH;  // 4036
constexpr int kWindowMask = LZH_WINDOW - 1;

// Array sizes. The window has a mirror of its first 59 positions behind it, so that a
// 60-byte comparison from any position reads straight on.
constexpr int kTextSize = LZH_WINDOW + LZH_MAX_MATCH;  // 4156
// The match trees' links: left and right of each position side by side, then the one
// link of each of the 4096 tree roots.
constexpr int kFirstRootLink = 2 * LZH_WINDOW;                    // 8192
constexpr int kLinkCount = kFirstRootLink + LZH_WINDOW;           // 12288
constexpr int kSlotCount = LZH_WINDOW + 1;                        // 4097: entry 4096 (LZH_NIL) is a scratch cell
constexpr uint16_t kNoSlot = 0xFFFF;                              // the position is in no tree
constexpr int kFreqSize = LZH_TREE_SIZE + 1;                      // 628: entry 627 is a sentinel
constexpr int kHuffParentSize = LZH_TREE_SIZE + LZH_SYMBOLS + 1;  // 942
constexpr int kSonSize = LZH_TREE_SIZE + 1;                       // 628
constexpr int kPairsSize = 4 * LZH_TREE_SIZE;
constexpr uint16_t kPairOneBit = 0x8000;
// Room for the nodes from a leaf up to the root, plus the closing 0: no path can be
// longer than the number of internal nodes.
constexpr int kPathSize = LZH_SYMBOLS + 2;

// Position code of the upper six bits of a match position, indexed by those bits:
// length, and code left-aligned in 8 bits.
extern const std::array<uint8_t, 64> POS_CODE_LEN;
extern const std::array<uint8_t, 64> POS_CODE;
// Inverse of the above, indexed by the next eight bits of the stream: the upper six
// position bits whose code is a prefix of them, and that code's length.
extern const std::array<uint8_t, 256> POS_DECODE;
extern const std::array<uint8_t, 256> POS_DECODE_LEN;

// A working array of n entries, zero-filled.
template <typename T>
std::unique_ptr<T[]> ZeroedArray(int n) {
    return std::unique_ptr<T[]>(new T[static_cast<size_t>(n)]());
}

// The window of one coding run, zero-filled so that bytes no data has reached yet
// compare the same way on every run, with the spaces that stand before any data.
std::unique_ptr<uint8_t[]> NewWindow();

// The adaptive Huffman code, which compressor and expander keep in step: every symbol
// counted on both sides reshapes the tree the same way.
struct LzhHuffman {
    // The decoder walks the tree two levels at a time and needs the pair table; the
    // encoder reads codes upwards and has none.
    void Allocate(bool withPairs);
    void StartHuff();
    void reconst();

    std::unique_ptr<uint16_t[]> huff_freq;
    std::unique_ptr<int16_t[]> huff_parent;
    std::unique_ptr<int16_t[]> huff_son;
    // The decoder's two-level view of the tree: for an internal node, the node reached
    // by each two-bit continuation, or (kPairOneBit set) the leaf its first bit reaches.
    // Exchange and reconst keep it current.
    std::unique_ptr<uint16_t[]> pairs_;

private:
    void RefreshPairs(int node);
    void BuildPairs();
};

// The adaptive code's arrays as one coding run sees them, held here rather than read
// through the code, so that stores into the arrays do not make the compiler fetch
// the pointers again. With kPairs the decoder's pair table is kept current too.
template <bool kPairs>
class HuffTree {
public:
    explicit HuffTree(LzhHuffman& code)
        : code_(code),
          freq_(code.huff_freq.get()),
          prnt_(code.huff_parent.get()),
          son_(code.huff_son.get()),
          pairs_(code.pairs_.get()) {}

    // Counts one occurrence of a symbol on every node from its leaf up to the root and
    // restores the order of frequencies. Encoder and decoder run it after every symbol.
    inline void Update(int symbol);
    // Update() for a symbol whose path is already known from coding it: path[0] is the
    // node of its leaf, each next entry the parent of the one before, up to the root
    // and then 0. Following the known path instead of the parent links lets the counts
    // on the way be taken without waiting for each parent to be looked up. An exchange
    // may move the counting off the path; from there on the parent links lead.
    inline void UpdateAlong(int symbol, const int16_t* path);
    // The code of a symbol, the path from the root down to its leaf (an odd node index
    // is a 1 bit), left-aligned and followed by a single 1 bit that marks where it ends
    // (so the walk keeps no count); counts the symbol as Update() does.
    inline uint64_t MarkedCodeAndUpdate(int symbol);

private:
    // Adds the code bits of the nodes from k up to the root, leaf side first.
    inline uint64_t CodeAbove(std::ptrdiff_t k, uint64_t code) const;
    inline int Exchange(int k, unsigned f);
    inline void RefreshPairsTo(int node);

    LzhHuffman& code_;
    uint16_t* const freq_;
    int16_t* const prnt_;
    int16_t* const son_;
    uint16_t* const pairs_;
};

// Exchanges node k, whose frequency has just become f, with l, the highest node above
// it whose frequency is still below f, so that frequencies keep rising with the node
// index; the sentinel at 627 stops the scan. Returns l, where k's subtree now hangs.
template <bool kPairs>
inline int HuffTree<kPairs>::Exchange(int k, unsigned f) {
    uint16_t* const freq = freq_;
    int16_t* const prnt = prnt_;
    int16_t* const son = son_;
    int l = k + 2;
    while (f > freq[l]) ++l;
    --l;
    freq[k] = freq[l];
    freq[l] = static_cast<uint16_t>(f);
    const int i = son[k];
    prnt[i] = static_cast<int16_t>(l);
    if (i < LZH_TREE_SIZE) prnt[i + 1] = static_cast<int16_t>(l);
    const int j = son[l];
    son[l] = static_cast<int16_t>(i);
    prnt[j] = static_cast<int16_t>(k);
    if (j < LZH_TREE_SIZE) prnt[j + 1] = static_cast<int16_t>(k);
    son[k] = static_cast<int16_t>(j);
    if (kPairs) {
        // k and l have swapped subtrees, which lie apart (l has a lower frequency than
        // any ancestor of k): each takes the other's view of its subtree, which names
        // the same nodes. Their parents see new grandchildren below them.
        uint16_t* const pairs = pairs_;
        uint64_t atK;
        uint64_t atL;
        std::memcpy(&atK, pairs + 4 * k, sizeof atK);
        std::memcpy(&atL, pairs + 4 * l, sizeof atL);
        std::memcpy(pairs + 4 * k, &atL, sizeof atL);
        std::memcpy(pairs + 4 * l, &atK, sizeof atK);
        RefreshPairsTo(k);
        RefreshPairsTo(l);
    }
    return l;
}

// The half of the parent's pair entry that leads through `node`: both of its two-bit
// continuations, stored at once.
template <bool kPairs>
inline void HuffTree<kPairs>::RefreshPairsTo(int node) {
    const int parent = prnt_[node];
    uint16_t* const entry = pairs_ + 4 * parent + 2 * (node - son_[parent]);
    const auto grand = static_cast<uint32_t>(son_[node]);
    const uint32_t half =
        grand >= LZH_TREE_SIZE ? (static_cast<uint32_t>(node) | kPairOneBit) * 0x10001u : grand | (grand + 1) << 16;
    const uint16_t both[2] = {static_cast<uint16_t>(half), static_cast<uint16_t>(half >> 16)};
    std::memcpy(entry, both, sizeof both);
}

template <bool kPairs>
inline void HuffTree<kPairs>::Update(int symbol) {
    if (freq_[LZH_ROOT] == LZH_MAX_FREQ) code_.reconst();
    int k = prnt_[symbol + LZH_TREE_SIZE];
    do {
        const unsigned f = ++freq_[k];
        if (f > freq_[k + 1]) k = Exchange(k, f);
        k = prnt_[k];
    } while (k != 0);
}

template <bool kPairs>
inline void HuffTree<kPairs>::UpdateAlong(int symbol, const int16_t* path) {
    uint16_t* const freq = freq_;
    const int16_t* const prnt = prnt_;
    if (freq[LZH_ROOT] == LZH_MAX_FREQ) {
        Update(symbol);  // the rebuild reshapes the tree
        return;
    }
    int k = *path;
    for (;;) {
        const unsigned f = ++freq[k];
        if (f > freq[k + 1]) {
            const int parent = prnt[Exchange(k, f)];
            if (parent != path[1]) {
                k = parent;
                break;
            }
        }
        k = *++path;
        if (k == 0) return;
    }
    while (k != 0) {
        const unsigned f = ++freq[k];
        if (f > freq[k + 1]) k = Exchange(k, f);
        k = prnt[k];
    }
}

template <bool kPairs>
inline uint64_t HuffTree<kPairs>::CodeAbove(std::ptrdiff_t k, uint64_t code) const {
    for (; k != LZH_ROOT; k = prnt_[k]) code = (code >> 1) | (static_cast<uint64_t>(k) << 63);
    return code;
}

// Each node's bit is read before it is counted, so that code and counts come from one
// walk up. An exchange moves the counting off the path: the rest of the code is read
// first, before later exchanges may relink the nodes above.
template <bool kPairs>
inline uint64_t HuffTree<kPairs>::MarkedCodeAndUpdate(int symbol) {
    uint16_t* const freq = freq_;
    const int16_t* const prnt = prnt_;
    // Node indexes as wide as pointers, so that none is widened again at each step.
    std::ptrdiff_t k = prnt[symbol + LZH_TREE_SIZE];
    if (freq[LZH_ROOT] == LZH_MAX_FREQ) {
        const uint64_t code = CodeAbove(k, uint64_t{1} << 63);
        Update(symbol);  // the rebuild comes before the counting
        return code;
    }
    uint64_t code = uint64_t{1} << 63;
    while (k != LZH_ROOT) {
        code = (code >> 1) | (static_cast<uint64_t>(k) << 63);
        // The node's count and the next one's through one pointer.
        uint16_t* const at = freq + k;
        const unsigned f = ++at[0];
        const std::ptrdiff_t up = prnt[k];
        if (f > at[1]) {
            code = CodeAbove(up, code);
            for (k = prnt[Exchange(static_cast<int>(k), f)]; k != 0; k = prnt[k]) {
                const unsigned g = ++freq[k];
                if (g > freq[k + 1]) k = Exchange(static_cast<int>(k), g);
            }
            return code;
        }
        k = up;
    }
    ++freq[LZH_ROOT];  // the sentinel above it is never reached
    return code;
}

}  // namespace brevix::lzh
