// LZH expansion: decodes tokens until the expected number of bytes is produced.
//
// Coded data carries no end marker, so input that ends early reads as zero bits. A
// valid stream needs at most one such byte (the bit reader keeps one byte ahead);
// once far more have been taken, the data is cut short and decoding on would only
// invent bytes, as many as a forged expected size asks for. The expander then stops
// and flags the run, and the caller reports the data as damaged.
#include "lz/LzhState.h"

namespace brevix {

namespace lzh {

namespace {

constexpr int32_t kZeroBytesTolerated = 8;

}  // namespace

int LzhState::DecodeChar() {
    const int16_t* const son = huff_son.get();
    int c = son[LZH_ROOT];
    while (c < LZH_TREE_SIZE) {
        c += GetBit();
        c = son[c];
    }
    c -= LZH_TREE_SIZE;
    update(c);
    return c;
}

int LzhState::DecodePosition() {
    const int b = GetByte();
    const int upper = POS_DECODE[b];
    const int extra = POS_DECODE_LEN[b] - 2;
    const int x = GetNBits(extra);
    return (upper << 6) | (((b << extra) | x) & 0x3F);
}

void LzhState::Expand(int32_t expectedSize) {
    if (expectedSize <= 0) return;
    AllocateWindowAndHuffman();
    StartHuff();
    FillWindow();
    uint8_t* const text = lzh_text.get();
    int r = kStartPosition;
    int32_t produced = 0;
    while (produced < expectedSize) {
        if (zeros_substituted > kZeroBytesTolerated) {
            engine.InputTruncated = true;
            return;
        }
        const int c = DecodeChar();
        if (c < 256) {
            engine.PutChar(static_cast<uint8_t>(c));
            text[r] = static_cast<uint8_t>(c);
            r = (r + 1) & kWindowMask;
            ++produced;
        } else {
            const int from = r - DecodePosition() - 1;
            const int length = c - 253;
            for (int k = 0; k < length; ++k) {
                const uint8_t b = text[(from + k) & kWindowMask];
                engine.PutChar(b);
                text[r] = b;
                r = (r + 1) & kWindowMask;
            }
            produced += length;
        }
    }
}

}  // namespace lzh

void TCompThreadSafety::ExpandLZH(int32_t expectedSize) {
    lzh::LzhState state(*this);
    state.Expand(expectedSize);
}

}  // namespace brevix
