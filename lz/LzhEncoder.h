// The LZH compressor's working state: the window, the match trees over it, the adaptive
// code and the bits written. One LzhEncoder lives for one CompressLZH call; the
// compressors of the other levels share its symbol side (LzhSymbolWriter).
#pragma once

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

    // (LzhEncodeSymbols.cpp)
    void EncodeChar(int symbol);
    void EncodePosition(unsigned position);
    void EncodeEnd();
};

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
