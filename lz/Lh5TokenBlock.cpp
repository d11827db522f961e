#include "lz/Lh5TokenBlock.h"

#include <algorithm>
#include <cstring>

namespace brevix::lh5 {

namespace {

constexpr int kTokensPerRound = 256;
// A token is at most 44 bits: a 16-bit length code, a 16-bit position code and 12 bits.
constexpr int kRoundBytes = kTokensPerRound * 44 / 8 + 8;

inline void Put32(uint8_t* out, uint32_t word) {
    const uint32_t inOrder = __builtin_bswap32(word);
    std::memcpy(out, &inOrder, 4);
}

}  // namespace

void Lh5TokenBlock::Send() {
    if (next_ == tokens_) return;
    coder_.SendHead(writer_);
    // Each code right-aligned above its length; a position's code joined with the bits
    // below its highest one, so that a token takes at most two writes.
    uint32_t charBits[LH5_NC];
    for (int s = 0; s < LH5_NC; ++s)
        charBits[s] = static_cast<uint32_t>(coder_.char_code[s] >> (16 - coder_.char_len[s])) << 5 | coder_.char_len[s];
    uint32_t positionBits[LH5_NP];
    for (int j = 0; j < LH5_NP; ++j) {
        const int extra = j > 1 ? j - 1 : 0;
        const unsigned len = coder_.position_len[j];
        positionBits[j] = (static_cast<uint32_t>(coder_.position_code[j] >> (16 - len)) << extra) << 5 | (len + extra);
    }

    // The tokens go out in rounds through a small local buffer, written a word at a
    // time and handed to the engine in one piece per round.
    uint64_t bits;
    int fill;
    writer_.Suspend(bits, fill);
    uint8_t buffer[kRoundBytes];
    auto put = [&](uint8_t*& out, uint32_t code) {
        const int n = static_cast<int>(code & 31);
        bits = bits << n | code >> 5;
        fill += n;
        if (fill >= 32) {
            fill -= 32;
            Put32(out, static_cast<uint32_t>(bits >> fill));
            out += 4;
        }
    };
    for (const uint32_t* t = tokens_; t != next_;) {
        const uint32_t* roundEnd = t + std::min<ptrdiff_t>(next_ - t, kTokensPerRound);
        uint8_t* out = buffer;
        for (; t != roundEnd; ++t) {
            const uint32_t token = *t;
            put(out, charBits[token & 0xFFFF]);
            if (token & 0x100) {  // a length symbol (256-509)
                const unsigned position = token >> 16;
                const int j = PositionSymbol(position);
                const unsigned low = j > 1 ? position & ((1u << (j - 1)) - 1) : 0;
                put(out, positionBits[j] | low << 5);
            }
        }
        engine_.PutBytes(buffer, static_cast<size_t>(out - buffer));
    }
    writer_.Resume(bits, fill);
    coder_.ClearCounts();
    next_ = tokens_;
}

}  // namespace brevix::lh5
