// LZH expansion: decodes tokens until the expected number of bytes is produced.
//
// Coded data carries no end marker, so input that ends early reads as zero bits. A
// valid stream needs at most one such byte (the bit reader keeps one byte ahead);
// once far more have been taken, the data is cut short and decoding on would only
// invent bytes, as many as a forged expected size asks for. The expander then stops
// and flags the run, and the caller reports the data as damaged.
#include <algorithm>

#include "lz/LzCoders.h"
#include "lz/LzhState.h"

namespace brevix {

namespace lzh {

namespace {

constexpr int32_t kZeroBytesTolerated = 8;

}  // namespace

// Walks from the root down and records the way for update: two levels per step
// through the pair table while the bits are there, else one level.
int LzhState::DecodeChar() {
    const int16_t* const son = huff_son.get();
    const uint16_t* const pairs = huff_pairs.get();
    int16_t path[kPathSize];
    int16_t* up = path + kPathSize - 2;  // filled downwards: read upwards it runs leaf to root
    up[0] = LZH_ROOT;
    up[1] = 0;
    BitReader reader(*this);
    int node = LZH_ROOT;
    int below;
    for (;;) {
        reader.Prime();
        if (reader.Ready2()) {
            const unsigned bits = reader.Peek2();
            const int entry = pairs[4 * node + static_cast<int>(bits)];
            const int child = son[node] + static_cast<int>(bits >> 1);
            *--up = static_cast<int16_t>(child);
            if (entry & kPairOneBit) {
                reader.Drop(1);
                below = son[child];
                break;
            }
            reader.Drop(2);
            *--up = static_cast<int16_t>(entry);
            node = entry;
        } else {
            node = son[node] + static_cast<int>(reader.Peek1());
            reader.Drop(1);
            *--up = static_cast<int16_t>(node);
        }
        below = son[node];
        if (below >= LZH_TREE_SIZE) break;
    }
    const int c = below - LZH_TREE_SIZE;
    updateAlong(c, up);
    return c;
}

int LzhState::DecodePosition() {
    BitReader reader(*this);
    const int b = reader.GetByte();
    const int upper = POS_DECODE[b];
    const int extra = POS_DECODE_LEN[b] - 2;
    const int x = reader.GetNBits(extra);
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
            engine.MarkInputTruncated();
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
            // A match that runs past the expected size is cut there.
            const int length = static_cast<int>(std::min<int32_t>(c - 253, expectedSize - produced));
            const int start = r;
            // Byte by byte, since a match may overlap the bytes it produces.
            for (int k = 0; k < length; ++k) {
                text[r] = text[(from + k) & kWindowMask];
                r = (r + 1) & kWindowMask;
            }
            // The same bytes go out in one or two spans of the window.
            const int first = std::min(length, LZH_WINDOW - start);
            engine.PutBytes(text + start, static_cast<size_t>(first));
            if (first < length) engine.PutBytes(text, static_cast<size_t>(length - first));
            produced += length;
        }
    }
    // The zero bytes stand last in the bit buffer: unless all of their bits are still
    // unread, a symbol came from bits the coded data does not hold.
    if (zeros_substituted * 8 > static_cast<int32_t>(get_count)) engine.MarkInputTruncated();
}

}  // namespace lzh

void ExpandLZH(TCodingEngine& engine, int32_t expectedSize) {
    lzh::LzhState state(engine);
    state.Expand(expectedSize);
}

}  // namespace brevix
