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
#include "lz/LzhDecoder.h"

namespace brevix {

namespace lzh {

namespace {

constexpr int32_t kZeroBytesTolerated = 8;

}  // namespace

// Walks from the root down and records the way for the update: two levels per step
// through the pair table while the bits are there, else one level.
int LzhDecoder::DecodeChar() {
    const int16_t* const son = code_.huff_son.get();
    const uint16_t* const pairs = code_.pairs_.get();
    int16_t path[kPathSize];
    int16_t* up = path + kPathSize - 2;  // filled downwards: read upwards it runs leaf to root
    up[0] = LZH_ROOT;
    up[1] = 0;
    int c;
    {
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
        c = below - LZH_TREE_SIZE;
    }
    HuffTree<true>(code_).UpdateAlong(c, up);
    return c;
}

int LzhDecoder::DecodePosition() {
    BitReader reader(*this);
    const int b = reader.GetByte();
    const int upper = POS_DECODE[b];
    const int extra = POS_DECODE_LEN[b] - 2;
    const int x = reader.GetNBits(extra);
    return (upper << 6) | (((b << extra) | x) & 0x3F);
}

uint8_t LzhDecoder::NextCodedBlock() {
    // Decoded bytes reach the engine before it refills, as they did byte by byte.
    FlushDecoded();
    if (!engine_.EndOfInput()) {
        const std::span<const uint8_t> block = engine_.TakeBlock();
        if (!block.empty()) {
            in_begin_ = block.data();
            in_pos_ = in_begin_ + 1;
            in_end_ = in_begin_ + block.size();
            return block[0];
        }
    } else {
        // Once the input has ended the engine is still asked for each byte, so that
        // what it takes after a cancelled refill stays what it was.
        engine_.GetChar();
    }
    // The input has ended: the byte reads as zero.
    ++zeros_substituted_;
    return 0;
}

// Hands the window bytes from `out_flushed_` up to `out_pos_` to the engine_. Marked as
// handed over first, so that a failing write is never repeated.
void LzhDecoder::FlushDecoded() {
    const unsigned from = out_flushed_;
    const unsigned to = out_pos_;
    out_flushed_ = out_pos_ = to & kWindowMask;
    if (to > from) engine_.PutBlock(lzh_text.get() + from, to - from);
}

// The bytes of the current block not read yet go back to the engine_.
void LzhDecoder::ReturnUnread() {
    engine_.ReturnBytes(static_cast<size_t>(in_end_ - in_pos_));
    in_pos_ = in_end_;
}

// Hands the window to the engine when it fills. `r` moves on as the bytes are written.
inline void LzhDecoder::CopyMatch(unsigned& r, unsigned distance, unsigned length) {
    CopyMatchInWindow<LZH_WINDOW>(lzh_text.get(), r, distance, length, [this](unsigned end) {
        out_pos_ = end;
        FlushDecoded();
    });
}

namespace {

// Eight coded bytes from p, the first one highest.
inline uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// A token is decoded from one 64-bit load, of which at least 57 bits are valid: a
// position takes 14 of them, so symbol codes up to 43 bits long fit (no adaptive code
// of at most 32,768 counts gets near that). A longer one is left to the byte-wise
// reader.
constexpr unsigned kLongestFastCode = 43;
// Coded bytes the block must still hold after the byte-wise reader's position for a
// token to be decoded straight from it: the load, and every byte the reader would take
// for a token of the longest code above.
constexpr ptrdiff_t kBlockMargin = 16;

}  // namespace

// Decodes tokens straight from the current block of coded bytes while that is certain
// to hold them and no window wrap can hand output to the engine; the caller goes on
// byte-wise from where this stops. The bits come from a 64-bit load per token, and the
// reader state the byte-wise reader would have (the bits it holds, so how far into
// the block it has read) is followed alongside and stored back at the end, so that
// refills, zero bytes past the end and the bytes handed back fall as before.
void LzhDecoder::DecodeInBlock(unsigned& rAt, int32_t& producedSoFar, int32_t expectedSize) {
    // Where the byte-wise reader stands: its held bits must come from this block.
    unsigned held = get_count;
    if (held == 0 || in_pos_ - in_begin_ < 2 || in_end_ - in_pos_ < kBlockMargin) return;
    const uint8_t* const base = in_pos_ - 2;
    const uint8_t* const last = in_end_ - kBlockMargin;
    size_t bit = 16 - held;  // the next bit to use, counted from `base`
    const int16_t* const son = code_.huff_son.get();
    const uint16_t* const pairs = code_.pairs_.get();
    uint8_t* const text = lzh_text.get();
    HuffTree<true> tree(code_);
    int16_t path[kPathSize];
    int16_t* const top = path + kPathSize - 2;
    top[0] = LZH_ROOT;
    top[1] = 0;
    unsigned r = rAt;
    int32_t produced = producedSoFar;
    constexpr unsigned kLastStart = LZH_WINDOW - LZH_MAX_MATCH - 1;  // a token from here cannot fill the window
    while (produced < expectedSize && r <= kLastStart && base + ((bit + held) >> 3) <= last) {
        uint64_t bits = LoadBigEndian64(base + (bit >> 3)) << (bit & 7);
        int16_t* up = top;
        int node = LZH_ROOT;
        int below;
        for (;;) {
            const unsigned two = static_cast<unsigned>(bits >> 62);
            const int entry = pairs[4 * node + static_cast<int>(two)];
            const int child = son[node] + static_cast<int>(two >> 1);
            *--up = static_cast<int16_t>(child);
            if (entry & kPairOneBit) {
                bits <<= 1;
                below = son[child];
                break;
            }
            bits <<= 2;
            *--up = static_cast<int16_t>(entry);
            node = entry;
            below = son[node];
            if (below >= LZH_TREE_SIZE) break;
        }
        // One bit per level below the root. Nothing has changed yet, so a code too long
        // for the load is simply decoded again byte-wise.
        const auto length = static_cast<unsigned>(top - up);
        if (length > kLongestFastCode) break;
        bit += length;
        // The byte-wise reader takes a byte before a step when it holds eight bits or
        // fewer, and its steps never take it below eight.
        if (held <= 8) held += 8;
        const int rest = static_cast<int>(held) - static_cast<int>(length);
        held = rest >= 8 ? static_cast<unsigned>(rest) : 8 + static_cast<unsigned>(rest & 7);
        const int c = below - LZH_TREE_SIZE;
        tree.UpdateAlong(c, up);
        if (c < 256) {
            text[r++] = static_cast<uint8_t>(c);
            ++produced;
            continue;
        }
        // The position: its upper bits' code and six bits, read byte-wise as eight bits
        // and then the rest.
        const unsigned head = static_cast<unsigned>(bits >> 56);
        const unsigned codeLength = POS_DECODE_LEN[head];
        const unsigned low = static_cast<unsigned>(bits >> (58 - codeLength)) & 0x3F;
        const unsigned distance = ((static_cast<unsigned>(POS_DECODE[head]) << 6) | low) + 1;
        bit += codeLength + 6;
        if (held <= 8) held += 8;
        held -= 8;
        if (held <= 8) held += 8;
        held -= codeLength - 2;
        const auto matchLength = static_cast<unsigned>(std::min<int32_t>(c - 253, expectedSize - produced));
        CopyMatch(r, distance, matchLength);
        produced += static_cast<int32_t>(matchLength);
    }
    rAt = r;
    producedSoFar = produced;
    // The byte-wise reader's state: its position in the block and the bits it holds,
    // left-aligned with zeros below.
    in_pos_ = base + ((bit + held) >> 3);
    const auto window = static_cast<unsigned>((LoadBigEndian64(base + (bit >> 3)) << (bit & 7)) >> 48);
    get_buffer = static_cast<uint16_t>(window & (0xFFFFu << (16 - held)));
    get_count = static_cast<uint8_t>(held);
}

void LzhDecoder::Expand(int32_t expectedSize) {
    if (expectedSize <= 0) return;
    lzh_text = NewWindow();
    code_.Allocate(true);
    code_.StartHuff();
    get_buffer = 0;
    get_count = 0;
    uint8_t* const text = lzh_text.get();
    unsigned r = kStartPosition;
    out_pos_ = out_flushed_ = r;
    int32_t produced = 0;
    while (produced < expectedSize) {
        if (zeros_substituted_ > kZeroBytesTolerated) {
            engine_.MarkInputTruncated();
            break;
        }
        DecodeInBlock(r, produced, expectedSize);
        if (produced >= expectedSize) break;
        // Where the output stands, for a flush before a refill inside the decoding.
        out_pos_ = r;
        const int c = DecodeChar();
        if (c < 256) {
            text[r++] = static_cast<uint8_t>(c);
            ++produced;
            if (r == LZH_WINDOW) {
                out_pos_ = r;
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
    out_pos_ = r;
    FlushDecoded();
    // The zero bytes stand last in the bit buffer: unless all of their bits are still
    // unread, a symbol came from bits the coded data does not hold.
    if (zeros_substituted_ * 8 > static_cast<int32_t>(get_count)) engine_.MarkInputTruncated();
}

}  // namespace lzh

void ExpandLZH(TCodingEngine& engine, int32_t expectedSize) {
    lzh::LzhDecoder state(engine);
    try {
        state.Expand(expectedSize);
    } catch (...) {
        state.ReturnUnread();
        throw;
    }
    state.ReturnUnread();
}

}  // namespace brevix
