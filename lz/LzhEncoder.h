// The LZH compressor's working state: the window, the match trees over it, the adaptive
// code and the bits written. One LzhEncoder lives for one CompressLZH call; the
// compressors of the other levels share its symbol side (LzhSymbolWriter).
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "core/Engine.h"
#include "lz/BitWriter.h"
#include "lz/LzhCode.h"

namespace brevix::lzh {

// Tokens on their way out: literals and match lengths through the adaptive code,
// positions through the fixed one, into the engine's output.
struct LzhSymbolWriter {
    explicit LzhSymbolWriter(TCodingEngine& engine) : writer_(engine) {}
    LzhSymbolWriter(const LzhSymbolWriter&) = delete;
    LzhSymbolWriter& operator=(const LzhSymbolWriter&) = delete;

    LzhHuffman code_;
    TBitWriter writer_;

    // Inline: a call per symbol would save and restore most registers each time.
    inline void EncodeChar(int symbol);
    inline void EncodePosition(unsigned position);
    void EncodeEnd();  // (LzhEncodeSymbols.cpp)
};

// Codes grow past 16 bits on skewed data; they are written whole.
inline void LzhSymbolWriter::EncodeChar(int symbol) {
    const uint64_t code = HuffTree<false>(code_).MarkedCodeAndUpdate(symbol);
    const int length = 63 - std::countr_zero(code);
    writer_.PutBits(length, static_cast<uint32_t>(code >> (64 - length)));
}

inline void LzhSymbolWriter::EncodePosition(unsigned position) {
    // The code of the upper six bits, then the lower six as they are.
    const unsigned upper = position >> 6;
    const int length = POS_CODE_LEN[upper];
    writer_.PutBits(length + 6, (static_cast<unsigned>(POS_CODE[upper]) >> (8 - length)) << 6 | (position & 0x3F));
}

struct LzhEncoder : LzhSymbolWriter {
    explicit LzhEncoder(TCodingEngine& engine) : LzhSymbolWriter(engine), engine_(engine) {}

    TCodingEngine& engine_;

    std::unique_ptr<uint8_t[]> lzh_text;
    std::unique_ptr<uint16_t[]> links_;
    // For each position, the index in links_ of the link that points at it.
    std::unique_ptr<uint16_t[]> slots_;
    // The engine's current block: its input bytes not yet read, from `in_pos_`.
    const uint8_t* in_pos_ = nullptr;
    const uint8_t* in_end_ = nullptr;

    // ---- match trees (LzhCompress.cpp) ----
    void InitTree();
    // Takes the engine's next block and its first byte; false at the end of the input.
    bool NextInputBlock(uint8_t& c);

    // The parse: the whole input coded.
    void Compress();
};

}  // namespace brevix::lzh
