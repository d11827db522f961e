// The -lh5- encoder's tokens and blocks: tokens are buffered until the block buffer is
// full, and each block is sent with codes built from its counts.
#include <algorithm>

#include "lz/Lh5Encoder.h"

namespace brevix::lh5 {

// Sends the buffered tokens as one block: its head, then the tokens.
void Lh5Encoder::send_block() {
    const unsigned size = block_.SendHead(writer_);
    const auto& char_len = block_.char_len;
    const auto& char_code = block_.char_code;
    const auto& position_len = block_.position_len;
    const auto& position_code = block_.position_code;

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
    block_.ClearCounts();
}

}  // namespace brevix::lh5
