// Blocks of -lh5- tokens for the parses that are not the reference one: tokens are
// kept as symbols and positions, counted as they come, and sent with the block's
// codes once the block is full or the parse ends it.
#pragma once

#include <cstdint>
#include <span>

#include "core/Engine.h"
#include "lz/BitWriter.h"
#include "lz/Lh5BlockCoder.h"
#include "lz/Lh5Format.h"

namespace brevix::lh5 {

// Longest distance a parse codes. The window would allow one more, but no reference
// stream ever holds it, so no reader is asked to copy from a whole window back.
constexpr unsigned kMaxDistance = LH5_DICSIZ - 1;
// Most tokens a block holds: the format's limit, for the optimal parse, whose blocks
// gain from every token; the quick parses gain little past half of it.
constexpr unsigned kMaxBlockTokens = 65535;
constexpr unsigned kQuickBlockTokens = 32768;

class __attribute__((visibility("hidden"))) Lh5TokenBlock {
public:
    // A block is sent once `tokens` is full (at most kMaxBlockTokens).
    Lh5TokenBlock(TCodingEngine& engine, std::span<uint32_t> tokens)
        : engine_(engine), writer_(engine), tokens_(tokens.data()), next_(tokens_), limit_(tokens_ + tokens.size()) {}

    void Literal(unsigned byte) {
        if (next_ == limit_) Send();
        *next_++ = byte;
        ++coder_.char_freq[byte];
    }
    // A copy of `length` (3-256) bytes from `distance` (1-kMaxDistance) bytes back.
    void Match(unsigned length, unsigned distance) {
        if (next_ == limit_) Send();
        const unsigned symbol = length + 256 - LH5_THRESHOLD;
        const unsigned position = distance - 1;
        *next_++ = symbol | position << 16;
        ++coder_.char_freq[symbol];
        ++coder_.position_freq[PositionSymbol(position)];
    }
    // Sends the waiting tokens, if any, as one block.
    void Send();
    // Sends the last block and the last bits.
    void Finish() {
        Send();
        writer_.Finish();
    }
    // The counts of the waiting tokens.
    Lh5BlockCoder& Coder() { return coder_; }

private:
    TCodingEngine& engine_;
    TBitWriter writer_;
    Lh5BlockCoder coder_;
    // Pointers rather than a count: token stores cannot alias them.
    uint32_t* tokens_;
    uint32_t* next_;
    uint32_t* limit_;
};

}  // namespace brevix::lh5
