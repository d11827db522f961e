// Bits into the engine's output in the order both LZ formats use: first bit first, each
// byte filled from its most significant bit.
#pragma once

#include <cstdint>

#include "core/Engine.h"

namespace brevix {

class TBitWriter {
public:
    explicit TBitWriter(TCodingEngine& engine) : engine_(&engine) {}

    // Appends the low n bits of value (n up to 32; value has no bits above them). Whole
    // bytes go out once 32 bits are pending.
    void PutBits(int n, uint32_t value) {
        buffer_ = (buffer_ << n) | value;
        fill_ += n;
        if (fill_ >= 32) FlushBytes();
    }
    // Appends the top n bits of a 16-bit code whose first bit is the highest.
    void PutLeftAligned(int n, unsigned code) { PutBits(n, code >> (16 - n)); }
    // Writes every whole byte of the pending bits.
    void FlushBytes() {
        if (fill_ < 8) return;
        engine_->PutWordBytes(buffer_ << (64 - fill_), fill_ >> 3);
        fill_ &= 7;
    }
    // Hands the pending bits (fewer than 32, the last one lowest) to a loop that writes
    // whole bytes itself; Resume takes back what it has not written.
    void Suspend(uint64_t& bits, int& count) const {
        bits = buffer_;
        count = fill_;
    }
    void Resume(uint64_t bits, int count) {
        buffer_ = bits;
        fill_ = count;
    }
    // Ends the coded data: an unfinished last byte goes out with zero bits after the data.
    void Finish() {
        if ((fill_ & 7) != 0) PutBits(8 - (fill_ & 7), 0);
        FlushBytes();
    }

private:
    TCodingEngine* engine_;  // a pointer, so that a coder can work on a copy in a local
    uint64_t buffer_ = 0;    // pending bits, the last one lowest
    int fill_ = 0;           // number of pending bits
};

}  // namespace brevix
