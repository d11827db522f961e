// The LZH expander's working state: the window decoded bytes collect in, the adaptive
// code and the bit reader over the engine's coded blocks. One LzhDecoder lives for one
// ExpandLZH call.
#pragma once

#include <cstdint>
#include <memory>

#include "core/Engine.h"
#include "lz/LzhCode.h"

namespace brevix::lzh {

struct LzhDecoder {
    explicit LzhDecoder(TCodingEngine& engine) : engine_(engine) {}
    LzhDecoder(const LzhDecoder&) = delete;
    LzhDecoder& operator=(const LzhDecoder&) = delete;

    TCodingEngine& engine_;

    std::unique_ptr<uint8_t[]> lzh_text;
    LzhHuffman code_;
    uint16_t get_buffer = 0;
    uint8_t get_count = 0;
    // Bytes the bit reader took as zero because the input had ended.
    int32_t zeros_substituted_ = 0;
    // The engine's current block of coded bytes, from `in_begin_`, and its bytes not yet
    // read, from `in_pos_`.
    const uint8_t* in_begin_ = nullptr;
    const uint8_t* in_pos_ = nullptr;
    const uint8_t* in_end_ = nullptr;
    // Decoded bytes collect in the window from `out_flushed_` up to `out_pos_` and reach
    // the engine when the window wraps and before it next refills its input.
    unsigned out_pos_ = 0;
    unsigned out_flushed_ = 0;

    inline uint8_t NextCodedByte();
    uint8_t NextCodedBlock();
    void FlushDecoded();
    void ReturnUnread();
    inline void CopyMatch(unsigned& r, unsigned distance, unsigned length);
    int DecodeChar();
    int DecodePosition();
    void DecodeInBlock(unsigned& r, int32_t& produced, int32_t expectedSize);

    // Decodes until expectedSize bytes are produced or the coded data is found cut short.
    void Expand(int32_t expectedSize);
};

// The next coded byte; past the end of the input it reads as zero. Bytes come from
// the engine a block at a time, but the next block is taken only when its first byte
// is needed, so refills and the zeros past the end come where they would byte by byte.
inline uint8_t LzhDecoder::NextCodedByte() {
    if (in_pos_ != in_end_) return *in_pos_++;
    return NextCodedBlock();
}

// The bit reader: get_buffer holds get_count unread bits, left-aligned. While a symbol
// or position is read they are kept here, where nothing else can touch them, and the
// destructor stores them back.
class BitReader {
public:
    explicit BitReader(LzhDecoder& decoder)
        : decoder_(decoder), buffer_(decoder.get_buffer), count_(decoder.get_count) {}
    ~BitReader() {
        decoder_.get_buffer = static_cast<uint16_t>(buffer_);
        decoder_.get_count = static_cast<uint8_t>(count_);
    }
    BitReader(const BitReader&) = delete;
    BitReader& operator=(const BitReader&) = delete;

    int GetBit() { return static_cast<int>(Take(1)); }

    // Bit by bit, a byte comes in whenever eight bits or fewer are left before a bit is
    // taken. Prime() does that for the next bit; afterwards Ready2() tells whether a
    // second bit can follow without another byte, and Peek2/Drop take them as if one
    // at a time.
    void Prime() {
        if (count_ <= 8) {
            buffer_ |= static_cast<unsigned>(decoder_.NextCodedByte()) << (8 - count_);
            count_ += 8;
        }
    }
    bool Ready2() const { return count_ >= 10; }
    unsigned Peek2() const { return buffer_ >> 14; }
    unsigned Peek1() const { return buffer_ >> 15; }
    void Drop(unsigned n) {
        buffer_ = (buffer_ << n) & 0xFFFF;
        count_ -= n;
    }
    int GetByte() { return static_cast<int>(Take(8)); }
    int GetNBits(int n) { return static_cast<int>(Take(static_cast<unsigned>(n))); }

private:
    // Reads one byte when eight bits or fewer are left, so at least eight are there.
    unsigned Take(unsigned n) {
        if (count_ <= 8) {
            buffer_ |= static_cast<unsigned>(decoder_.NextCodedByte()) << (8 - count_);
            count_ += 8;
        }
        const unsigned bits = buffer_ >> (16 - n);
        buffer_ = (buffer_ << n) & 0xFFFF;
        count_ -= n;
        return bits;
    }

    LzhDecoder& decoder_;
    unsigned buffer_;
    unsigned count_;
};

}  // namespace brevix::lzh
