// The -lh5- encoder's tokens and blocks: tokens are buffered until the block buffer is
// full, and each block is sent with codes built from its counts.
#include <algorithm>
#include <memory>

#include "lz/Lh5Encoder.h"
#include "lz/LzCoders.h"

namespace brevix {

namespace lh5 {

// Counts the length-code symbols that will send the char/length code lengths.
void Lh5Encoder::count_t_freq() {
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
void Lh5Encoder::write_position_len(int n, int nbit, int special) {
    while (n > 0 && position_len[n - 1] == 0) --n;
    putbits(nbit, static_cast<unsigned>(n));
    int i = 0;
    while (i < n) {
        const int k = position_len[i++];
        if (k <= 6) {
            putbits(3, static_cast<unsigned>(k));
        } else {
            putbits(k - 3, (1u << (k - 3)) - 2);  // k - 4 ones and a zero
        }
        if (i == special) {
            while (i < 6 && position_len[i] == 0) ++i;
            putbits(2, static_cast<unsigned>(i - 3));
        }
    }
}

// Sends the char/length code lengths with the length code, zero runs folded.
void Lh5Encoder::write_charLen() {
    int n = LH5_NC;
    while (n > 0 && char_len[n - 1] == 0) --n;
    putbits(LH5_CBIT, static_cast<unsigned>(n));
    auto putLengthCode = [this](int symbol) { putcode5(position_len[symbol], position_code[symbol]); };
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
            putbits(4, static_cast<unsigned>(run - 3));
        } else if (run == 19) {
            putLengthCode(0);
            putLengthCode(1);
            putbits(4, 15);
        } else {
            putLengthCode(2);
            putbits(LH5_CBIT, static_cast<unsigned>(run - 20));
        }
    }
}

// Sends the buffered tokens as one block: its size, the three code-length sections,
// then the tokens.
void Lh5Encoder::send_block() {
    int root = buildtree(LH5_NC, char_freq.data(), char_len.data(), char_code.data());
    const unsigned size = char_freq[root];
    putbits(16, size);
    if (root >= LH5_NC) {
        count_t_freq();
        root = buildtree(LH5_NT, t_freq.data(), position_len.data(), position_code.data());
        if (root >= LH5_NT) {
            write_position_len(LH5_NT, LH5_TBIT, 3);
        } else {
            putbits(LH5_TBIT, 0);
            putbits(LH5_TBIT, static_cast<unsigned>(root));
        }
        write_charLen();
    } else {
        putbits(LH5_TBIT, 0);
        putbits(LH5_TBIT, 0);
        putbits(LH5_CBIT, 0);
        putbits(LH5_CBIT, static_cast<unsigned>(root));
    }
    root = buildtree(LH5_NP, position_freq.data(), position_len.data(), position_code.data());
    if (root >= LH5_NP) {
        write_position_len(LH5_NP, LH5_PBIT, -1);
    } else {
        putbits(LH5_PBIT, 0);
        putbits(LH5_PBIT, static_cast<unsigned>(root));
    }

    // The tokens, through a copy of the writer in a local: its pending bits then stay in
    // registers, where stores into the output buffer would otherwise force them to memory.
    TBitWriter bits = writer_;
    unsigned pos = 0;
    unsigned flags = 0;
    for (unsigned i = 0; i < size; ++i) {
        if (i % 8 == 0) {
            flags = code_buf[pos++];
        } else {
            flags <<= 1;
        }
        if (flags & 0x80) {
            const unsigned s = code_buf[pos] + 256u;
            bits.PutLeftAligned(char_len[s], char_code[s]);
            const unsigned p = static_cast<unsigned>(code_buf[pos + 1] << 8 | code_buf[pos + 2]);
            const int j = PositionSymbol(p);
            bits.PutLeftAligned(position_len[j], position_code[j]);
            if (j > 1) bits.PutBits(j - 1, p & ((1u << (j - 1)) - 1));
            pos += 3;
        } else {
            const unsigned s = code_buf[pos++];
            bits.PutLeftAligned(char_len[s], char_code[s]);
        }
    }
    writer_ = bits;
    std::fill(char_freq.begin(), char_freq.begin() + LH5_NC, 0);
    std::fill(position_freq.begin(), position_freq.begin() + LH5_NP, 0);
}

}  // namespace lh5

void CompressLZH5(TCodingEngine& engine) {
    auto encoder = std::make_unique<lh5::Lh5Encoder>(engine);
    encoder->Compress();
}

}  // namespace brevix
