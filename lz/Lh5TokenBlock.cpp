#include "lz/Lh5TokenBlock.h"

namespace brevix::lh5 {

void Lh5TokenBlock::Send() {
    if (count_ == 0) return;
    coder_.SendHead(writer_);
    const auto& charLen = coder_.char_len;
    const auto& charCode = coder_.char_code;
    const auto& positionLen = coder_.position_len;
    const auto& positionCode = coder_.position_code;
    // A local copy keeps the pending bits in registers.
    TBitWriter bits = writer_;
    for (unsigned i = 0; i < count_; ++i) {
        const uint32_t token = tokens_[i];
        const unsigned symbol = token & 0xFFFF;
        bits.PutLeftAligned(charLen[symbol], charCode[symbol]);
        if (symbol >= 256) {
            const unsigned position = token >> 16;
            const int j = PositionSymbol(position);
            bits.PutLeftAligned(positionLen[j], positionCode[j]);
            if (j > 1) bits.PutBits(j - 1, position & ((1u << (j - 1)) - 1));
        }
    }
    writer_ = bits;
    coder_.ClearCounts();
    count_ = 0;
}

}  // namespace brevix::lh5
