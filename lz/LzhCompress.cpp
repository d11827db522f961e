// LZH compression: literals and match lengths through the adaptive Huffman code,
// positions through the fixed code.
#include "lz/LzCoders.h"
#include "lz/LzhState.h"

namespace brevix {

namespace lzh {

// The code of a symbol is the path from the root down to its leaf: an odd node index
// is a 1 bit. It is collected leaf first, so the accumulator fills from the top down.
void LzhState::EncodeChar(int symbol) {
    const int16_t* const prnt = huff_parent.get();
    int16_t path[kPathSize];
    uint32_t code = 0;
    int length = 0;
    int k = prnt[symbol + LZH_TREE_SIZE];
    do {
        path[length] = static_cast<int16_t>(k);
        code = (code >> 1) | (static_cast<uint32_t>(k & 1) << 31);
        ++length;
        k = prnt[k];
    } while (k != LZH_ROOT);
    path[length] = LZH_ROOT;
    path[length + 1] = 0;
    // Codes grow past 16 bits on skewed data; they are written whole.
    writer.PutBits(length, code >> (32 - length));
    HuffTree<false>(*this).UpdateAlong(symbol, path);
}

void LzhState::EncodePosition(unsigned position) {
    const unsigned upper = position >> 6;
    Putcode(POS_CODE_LEN[upper], static_cast<unsigned>(POS_CODE[upper]) << 8);
    Putcode(6, (position & 0x3F) << 10);
}

void LzhState::EncodeEnd() { writer.Finish(); }

}  // namespace lzh

void CompressLZH(TCodingEngine& engine) {
    lzh::LzhState state(engine);
    state.Compress();
}

}  // namespace brevix
