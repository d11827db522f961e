// Huffman codes for one block: a heap-built tree, lengths limited to 16 bits, and
// canonical codes assigned from the lengths alone, so the decoder can rebuild them;
// then the block's head, which sends the lengths.
#include <algorithm>

#include "lz/Lh5BlockCoder.h"

namespace brevix::lh5 {

// Restores heap order below index i; the smallest count is at the top.
void Lh5BlockCoder::sift_down(int i, const uint16_t* freq) {
    const int k = heap_[i];
    for (int j = 2 * i; j <= heap_size_; j = 2 * i) {
        if (j < heap_size_ && freq[heap_[j]] > freq[heap_[j + 1]]) ++j;
        if (freq[k] <= freq[heap_[j]]) break;
        heap_[i] = heap_[j];
        i = j;
    }
    heap_[i] = static_cast<uint16_t>(k);
}

// Counts the leaves at each depth; anything at 16 or deeper counts at 16.
void Lh5BlockCoder::count_depth(int i, int n) {
    if (i < n) {
        ++length_count[std::min(tree_depth, kMaxCodeLength)];
        return;
    }
    ++tree_depth;
    count_depth(tree_left[i], n);
    count_depth(tree_right[i], n);
    --tree_depth;
}

// Turns leaf depths into lengths of at most 16 that still form a complete code, and
// hands them out along `sorted` (rarest first), longest first.
void Lh5BlockCoder::make_lengths(int root, int n, uint8_t* len, const uint16_t* sorted) {
    length_count.fill(0);
    tree_depth = 0;
    count_depth(root, n);
    unsigned cum = 0;
    for (int i = 1; i <= kMaxCodeLength; ++i) cum += static_cast<unsigned>(length_count[i]) << (kMaxCodeLength - i);
    cum &= 0xFFFF;  // a complete code sums to exactly 2^16
    if (cum != 0) {
        // Leaves below depth 16 were counted at 16 and overfill the code: take the
        // excess from length 16 and split shorter codes to make up for it.
        length_count[kMaxCodeLength] = static_cast<uint16_t>(length_count[kMaxCodeLength] - cum);
        for (; cum > 0; --cum) {
            for (int i = kMaxCodeLength - 1; i > 0; --i) {
                if (length_count[i] != 0) {
                    --length_count[i];
                    length_count[i + 1] = static_cast<uint16_t>(length_count[i + 1] + 2);
                    break;
                }
            }
        }
    }
    for (int i = kMaxCodeLength; i > 0; --i) {
        for (int k = length_count[i]; k > 0; --k) len[*sorted++] = static_cast<uint8_t>(i);
    }
}

// Codes in order of length, then of symbol, left-aligned in 16 bits.
void Lh5BlockCoder::assign_codes(int n, const uint8_t* len, uint16_t* code) {
    unsigned start[kMaxCodeLength + 2];
    start[1] = 0;
    for (int i = 1; i <= kMaxCodeLength; ++i)
        start[i + 1] = start[i] + (static_cast<unsigned>(length_count[i]) << (kMaxCodeLength - i));
    for (int i = 0; i < n; ++i) {
        if (len[i] == 0) continue;
        code[i] = static_cast<uint16_t>(start[len[i]]);
        start[len[i]] += 1u << (kMaxCodeLength - len[i]);
    }
}

// Builds the code for n symbols from their counts; returns the tree's root, or the
// only symbol (symbol 0 when none occurs), whose code then has no bits.
int Lh5BlockCoder::buildtree(int n, uint16_t* freq, uint8_t* len, uint16_t* code) {
    std::fill(len, len + n, 0);
    heap_size_ = 0;
    heap_[1] = 0;
    for (int i = 0; i < n; ++i) {
        if (freq[i] != 0) heap_[++heap_size_] = static_cast<uint16_t>(i);
    }
    if (heap_size_ < 2) {
        code[heap_[1]] = 0;
        return heap_[1];
    }
    for (int i = heap_size_ / 2; i >= 1; --i) sift_down(i, freq);

    // Symbols leave the heap rarest first; that order, kept in `code` for now, decides
    // which of them get the longer codes.
    uint16_t* sorted = code;
    int avail = n;
    int k;
    do {
        const int i = heap_[1];
        if (i < n) *sorted++ = static_cast<uint16_t>(i);
        heap_[1] = heap_[heap_size_--];
        sift_down(1, freq);
        const int j = heap_[1];
        if (j < n) *sorted++ = static_cast<uint16_t>(j);
        k = avail++;
        freq[k] = static_cast<uint16_t>(freq[i] + freq[j]);
        heap_[1] = static_cast<uint16_t>(k);
        sift_down(1, freq);
        tree_left[k] = static_cast<uint16_t>(i);
        tree_right[k] = static_cast<uint16_t>(j);
    } while (heap_size_ > 1);

    make_lengths(k, n, len, code);
    assign_codes(n, len, code);
    return k;
}

// Counts the length-code symbols that will send the char/length code lengths.
void Lh5BlockCoder::count_t_freq() {
    std::fill(t_freq.begin(), t_freq.begin() + LH5_NT, 0);
    int n = LH5_NC;
    while (n > 0 && char_len[n - 1] == 0) --n;
    int i = 0;
    while (i < n) {
        const int k = char_len[i++];
        if (k != 0) {
            ++t_freq[k + 2];
            continue;
        }
        int run = 1;
        while (i < n && char_len[i] == 0) {
            ++i;
            ++run;
        }
        if (run <= 2) {
            t_freq[0] = static_cast<uint16_t>(t_freq[0] + run);
        } else if (run <= 18) {
            ++t_freq[1];
        } else if (run == 19) {
            ++t_freq[0];
            ++t_freq[1];
        } else {
            ++t_freq[2];
        }
    }
}

// Sends the lengths in `position_len` of the length-code set or the position set.
void Lh5BlockCoder::write_position_len(TBitWriter& writer, int n, int nbit, int special) {
    while (n > 0 && position_len[n - 1] == 0) --n;
    writer.PutBits(nbit, static_cast<unsigned>(n));
    int i = 0;
    while (i < n) {
        const int k = position_len[i++];
        if (k <= 6) {
            writer.PutBits(3, static_cast<unsigned>(k));
        } else {
            writer.PutBits(k - 3, (1u << (k - 3)) - 2);  // k - 4 ones and a zero
        }
        if (i == special) {
            while (i < 6 && position_len[i] == 0) ++i;
            writer.PutBits(2, static_cast<unsigned>(i - 3));
        }
    }
}

// Sends the char/length code lengths with the length code, zero runs folded.
void Lh5BlockCoder::write_charLen(TBitWriter& writer) {
    int n = LH5_NC;
    while (n > 0 && char_len[n - 1] == 0) --n;
    writer.PutBits(LH5_CBIT, static_cast<unsigned>(n));
    auto putLengthCode = [&](int symbol) { writer.PutLeftAligned(position_len[symbol], position_code[symbol]); };
    int i = 0;
    while (i < n) {
        const int k = char_len[i++];
        if (k != 0) {
            putLengthCode(k + 2);
            continue;
        }
        int run = 1;
        while (i < n && char_len[i] == 0) {
            ++i;
            ++run;
        }
        if (run <= 2) {
            for (int j = 0; j < run; ++j) putLengthCode(0);
        } else if (run <= 18) {
            putLengthCode(1);
            writer.PutBits(4, static_cast<unsigned>(run - 3));
        } else if (run == 19) {
            putLengthCode(0);
            putLengthCode(1);
            writer.PutBits(4, 15);
        } else {
            putLengthCode(2);
            writer.PutBits(LH5_CBIT, static_cast<unsigned>(run - 20));
        }
    }
}

// Builds the codes and sends the head: the block's size, then the three code-length
// sections.
unsigned Lh5BlockCoder::SendHead(TBitWriter& writer) {
    int root = buildtree(LH5_NC, char_freq.data(), char_len.data(), char_code.data());
    const unsigned size = char_freq[root];
    writer.PutBits(16, size);
    if (root >= LH5_NC) {
        count_t_freq();
        root = buildtree(LH5_NT, t_freq.data(), position_len.data(), position_code.data());
        if (root >= LH5_NT) {
            write_position_len(writer, LH5_NT, LH5_TBIT, 3);
        } else {
            writer.PutBits(LH5_TBIT, 0);
            writer.PutBits(LH5_TBIT, static_cast<unsigned>(root));
        }
        write_charLen(writer);
    } else {
        writer.PutBits(LH5_TBIT, 0);
        writer.PutBits(LH5_TBIT, 0);
        writer.PutBits(LH5_CBIT, 0);
        writer.PutBits(LH5_CBIT, static_cast<unsigned>(root));
    }
    root = buildtree(LH5_NP, position_freq.data(), position_len.data(), position_code.data());
    if (root >= LH5_NP) {
        write_position_len(writer, LH5_NP, LH5_PBIT, -1);
    } else {
        writer.PutBits(LH5_PBIT, 0);
        writer.PutBits(LH5_PBIT, static_cast<unsigned>(root));
    }

    return size;
}

void Lh5BlockCoder::ClearCounts() {
    std::fill(char_freq.begin(), char_freq.begin() + LH5_NC, 0);
    std::fill(position_freq.begin(), position_freq.begin() + LH5_NP, 0);
}

}  // namespace brevix::lh5
