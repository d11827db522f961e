// LZH expansion: decodes tokens until the expected number of bytes is produced.
//
// Coded data carries no end marker, so input that ends early reads as zero bits. A
// valid stream needs at most one such byte (the bit reader keeps one byte ahead);
// once far more have been taken, the data is cut short and decoding on would only
// invent bytes, as many as a forged expected size asks for. The expander then stops
// and flags the run, and the caller reports the data as damaged.
#include <algorithm>
#include <cstring>
#include <span>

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

uint8_t LzhState::NextCodedBlock() {
    // Decoded bytes reach the engine before it refills, as they did byte by byte.
    FlushDecoded();
    if (!engine.EndOfInput()) {
        const std::span<const uint8_t> block = engine.TakeBlock();
        if (!block.empty()) {
            in_pos = block.data() + 1;
            in_end = block.data() + block.size();
            return block[0];
        }
    } else {
        // Once the input has ended the engine is still asked for each byte, so that
        // what it takes after a cancelled refill stays what it was.
        engine.GetChar();
    }
    // The input has ended: the byte reads as zero.
    ++zeros_substituted;
    return 0;
}

// Hands the window bytes from `out_flushed` up to `out_pos` to the engine. Marked as
// handed over first, so that a failing write is never repeated.
void LzhState::FlushDecoded() {
    const unsigned from = out_flushed;
    const unsigned to = out_pos;
    out_flushed = out_pos = to & kWindowMask;
    if (to > from) engine.PutBlock(lzh_text.get() + from, to - from);
}

// The bytes of the current block not read yet go back to the engine.
void LzhState::ReturnUnread() {
    engine.ReturnBytes(static_cast<size_t>(in_end - in_pos));
    in_pos = in_end;
}

// Copies a match from `distance` bytes back to window index r, byte by byte in effect,
// so that a match may repeat what it has just written; hands the window to the engine
// when it fills. `r` moves on as the bytes are written.
inline void LzhState::CopyMatch(unsigned& r, unsigned distance, unsigned length) {
    uint8_t* const text = lzh_text.get();
    unsigned from = (r - distance) & kWindowMask;
    if (from + length <= LZH_WINDOW) {
        // The destination may run past the window's end into the room behind it; the
        // source cannot reach what lands there before it is written.
        uint8_t* const to = text + r;
        const uint8_t* const src = text + from;
        if (distance >= kCopyStep) {
            // Whole steps, the last one running past the match: the window bytes it
            // overwrites there are still history that later matches may read, so they
            // are put back.
            uint64_t kept;
            std::memcpy(&kept, to + length, kCopyStep);
            for (unsigned i = 0; i < length; i += kCopyStep) {
                uint64_t step;
                std::memcpy(&step, src + i, kCopyStep);
                std::memcpy(to + i, &step, kCopyStep);
            }
            std::memcpy(to + length, &kept, kCopyStep);
        } else {
            for (unsigned i = 0; i < length; ++i) to[i] = src[i];
        }
        r += length;
    } else {
        for (unsigned i = 0; i < length; ++i) {
            text[r] = text[from];
            from = (from + 1) & kWindowMask;
            if (++r == LZH_WINDOW) {
                out_pos = r;
                FlushDecoded();
                r = 0;
            }
        }
    }
    if (r >= LZH_WINDOW) {
        // Bytes written past the end belong at the window's start.
        out_pos = r;
        FlushDecoded();
        if (r > LZH_WINDOW) std::copy(text + LZH_WINDOW, text + r, text);
        r -= LZH_WINDOW;
        out_flushed = r;
    }
}

void LzhState::Expand(int32_t expectedSize) {
    if (expectedSize <= 0) return;
    AllocateWindowAndHuffman();
    StartHuff();
    FillWindow();
    uint8_t* const text = lzh_text.get();
    unsigned r = kStartPosition;
    out_pos = out_flushed = r;
    int32_t produced = 0;
    while (produced < expectedSize) {
        if (zeros_substituted > kZeroBytesTolerated) {
            engine.MarkInputTruncated();
            break;
        }
        // Where the output stands, for a flush before a refill inside the decoding.
        out_pos = r;
        const int c = DecodeChar();
        if (c < 256) {
            text[r++] = static_cast<uint8_t>(c);
            ++produced;
            if (r == LZH_WINDOW) {
                out_pos = r;
                FlushDecoded();
                r = 0;
            }
        } else {
            const unsigned distance = static_cast<unsigned>(DecodePosition()) + 1;
            // A match that runs past the expected size is cut there.
            const auto length = static_cast<unsigned>(std::min<int32_t>(c - 253, expectedSize - produced));
            CopyMatch(r, distance, length);
            produced += static_cast<int32_t>(length);
        }
    }
    out_pos = r;
    FlushDecoded();
    // The zero bytes stand last in the bit buffer: unless all of their bits are still
    // unread, a symbol came from bits the coded data does not hold.
    if (zeros_substituted * 8 > static_cast<int32_t>(get_count)) engine.MarkInputTruncated();
}

}  // namespace lzh

void ExpandLZH(TCodingEngine& engine, int32_t expectedSize) {
    lzh::LzhState state(engine);
    try {
        state.Expand(expectedSize);
    } catch (...) {
        state.ReturnUnread();
        throw;
    }
    state.ReturnUnread();
}

}  // namespace brevix
