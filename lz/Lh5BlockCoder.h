// The codes of one -lh5- block: counts of its symbols in, Huffman codes and the block's
// head (token count and the three code-length sections) out. Shared by every parse.
#pragma once

#include <array>
#include <cstdint>

#include "lz/BitWriter.h"
#include "lz/Lh5Format.h"

namespace brevix::lh5 {

// Hidden: calls between its parts stay direct and can be inlined.
class __attribute__((visibility("hidden"))) Lh5BlockCoder {
public:
    // Counts the block's tokens; both have room for the code tree's internal nodes.
    std::array<uint16_t, 2 * LH5_NC> char_freq{};
    std::array<uint16_t, 2 * LH5_NP> position_freq{};
    // The codes SendHead builds; a code is left-aligned in 16 bits.
    std::array<uint8_t, LH5_NC + 1> char_len{};
    std::array<uint16_t, LH5_NC + 1> char_code{};
    std::array<uint8_t, 129> position_len{};
    std::array<uint16_t, 129> position_code{};

    // Builds the codes from the counts and sends the block's head. Returns the number
    // of tokens counted, which the head announces.
    unsigned SendHead(TBitWriter& writer);
    // Counts of a new block.
    void ClearCounts();

    // Builds the code for n symbols from their counts; returns the tree's root, or the
    // only symbol (symbol 0 when none occurs), whose code then has no bits.
    int buildtree(int n, uint16_t* freq, uint8_t* len, uint16_t* code);

private:
    void count_t_freq();
    void write_position_len(TBitWriter& writer, int n, int nbit, int special);
    void write_charLen(TBitWriter& writer);

    void sift_down(int i, const uint16_t* freq);
    void count_depth(int i, int n);
    void make_lengths(int root, int n, uint8_t* len, const uint16_t* sorted);
    void assign_codes(int n, const uint8_t* len, uint16_t* code);

    std::array<uint16_t, 2 * LH5_NT> t_freq{};
    std::array<uint16_t, 2 * LH5_NC> tree_left{};
    std::array<uint16_t, 2 * LH5_NC> tree_right{};
    // Heap of buildtree and the leaf-depth counts of make_lengths.
    std::array<uint16_t, LH5_NC + 1> heap_{};
    int heap_size_ = 0;
    std::array<uint16_t, kMaxCodeLength + 1> length_count{};
    int tree_depth = 0;
};

}  // namespace brevix::lh5
