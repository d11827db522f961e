// The compressor's symbols on their way out: literals and match lengths through the
// adaptive Huffman code, positions through the fixed code.
#include <bit>

#include "lz/LzhEncoder.h"

namespace brevix::lzh {

// Codes grow past 16 bits on skewed data; they are written whole.
void LzhSymbolWriter::EncodeChar(int symbol) {
    const uint64_t code = HuffTree<false>(code_).MarkedCodeAndUpdate(symbol);
    const int length = 63 - std::countr_zero(code);
    writer_.PutBits(length, static_cast<uint32_t>(code >> (64 - length)));
}

void LzhSymbolWriter::EncodePosition(unsigned position) {
    // The code of the upper six bits, then the lower six as they are.
    const unsigned upper = position >> 6;
    const int length = POS_CODE_LEN[upper];
    writer_.PutBits(length + 6, (static_cast<unsigned>(POS_CODE[upper]) >> (8 - length)) << 6 | (position & 0x3F));
}

void LzhSymbolWriter::EncodeEnd() { writer_.Finish(); }

}  // namespace brevix::lzh
