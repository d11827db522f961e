// The -lh5- block decoder: static canonical Huffman codes sent at the head of each
// block, an 8,192-byte window, matches of 3 to 256 bytes.
//
// The coded data may be hostile. Code lengths are checked before any table is built,
// a code must be complete (or empty) before its table is trusted, and tree walks are
// bounded, so no input reads or writes outside a table or loops without end.
//
// Speed without a visible difference: output collects in the window and goes to the
// engine in blocks, always before the engine next refills its input or the run ends,
// so writes and progress calls keep their order; input is taken from the engine's
// buffer several bytes at a time but never across a refill, and bytes read ahead of
// what a 16-bit look-ahead needs are handed back when the run ends.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>

#include "core/Engine.h"
#include "lz/LzCoders.h"
#include "lz/Lh5Format.h"
#include "lz/MatchCopy.h"

namespace brevix {

namespace {

using namespace lh5;

// Bytes read past the end of the coded data before the data counts as cut short. The
// bit reader looks at most two bytes ahead of the bits it has used, so a whole stream
// never needs more than two; eight leaves room for an encoder that rounds differently.
constexpr int kZeroBytesAllowedPastEnd = 8;

// Table entry for a code without symbols.
constexpr uint16_t kNoSymbol = 0xFFFF;

// Lookup entries: a symbol with its code length (bits 11-15), or kTreeEntry with the
// tree node below it (or with 0x3FF for a code without symbols).
constexpr uint16_t kTreeEntry = 0x400;
constexpr uint16_t kSymbolMask = 0x3FF;
constexpr int kLengthShift = 11;

constexpr unsigned kWindowMask = LH5_DICSIZ - 1;

// Bytes a match copy moves at once.
constexpr unsigned kCopyStep = kMatchCopyStep;
// Bits a token takes at most: a 16-bit char/length code, a 16-bit position code and
// 12 position bits. With that many in the look-ahead a token needs no refill.
constexpr int kTokenBits = 44;

// Thrown by the bit reader when the coded data has clearly run out.
struct CodedDataExhausted {};

class Lh5Decoder {
public:
    explicit Lh5Decoder(TCodingEngine& engine) : e_(engine) {}

    // Decodes until expectedSize bytes are produced; everything decoded has reached the
    // engine when it returns or raises.
    void Expand(int32_t expectedSize);
    // Gives back to the engine the bytes taken ahead of the look-ahead's need.
    void ReturnUnusedInput();
    // True when decoding used a bit from beyond the end of the coded data; bits that are
    // only held in the look-ahead do not count.
    bool ConsumedPastEnd() const;

private:
    // ---- bit reader ----
    // `bit_buf` holds `bit_count` unread bits in its low end, oldest first; at least 16
    // are there between steps. The engine's input is refilled only when fewer would
    // remain, which is exactly when a 16-bit look-ahead needs the next byte.
    inline void TopUp(uint64_t& bb, int& bc);
    // Takes the engine's next block of coded bytes; false at the end of the input.
    bool TakeNextBlock();
    void fillbuf(int n) {
        bit_count -= n;
        TopUp(bit_buf, bit_count);
    }
    unsigned peekbits(int n) const { return static_cast<unsigned>(bit_buf >> (bit_count - n)) & ((1u << n) - 1); }
    unsigned getbits(int n) {
        const unsigned v = peekbits(n);
        fillbuf(n);
        return v;
    }

    // ---- output ----
    // Hands the window bytes from `flushed_` up to `r_` to the engine.
    // Marked as handed over first, so that a failing write is never repeated.
    void FlushOutput() {
        const unsigned from = flushed_;
        const unsigned to = r_;
        flushed_ = r_ = to & kWindowMask;
        if (to > from) e_.PutBlock(&slide_text[from], to - from);
    }

    // ---- codes ----
    void buildtable(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table);
    static void PackTable(uint16_t* table, int tablebits, int nchar, const uint8_t* lengths);
    unsigned WalkTree(uint16_t entry, unsigned window16, int tablebits, int nchar) const;
    void read_position_len(int nn, int nbit, int special);
    void read_charLen();
    void ReadBlockHead();
    inline void CopyMatch(unsigned& r, unsigned distance, unsigned length);

    TCodingEngine& e_;
    int zero_bytes_ = 0;
    // Coded bytes taken from the engine and not yet in the look-ahead.
    const uint8_t* in_ = nullptr;
    const uint8_t* in_end_ = nullptr;

    // The window, with room for a match written past its end before it wraps, and for
    // the eight-byte steps of a match copy beyond that.
    std::array<uint8_t, LH5_DICSIZ + LH5_MAXMATCH + kCopyStep> slide_text;
    std::array<uint16_t, 2 * LH5_NC> tree_left;
    std::array<uint16_t, 2 * LH5_NC> tree_right;
    std::array<uint8_t, LH5_NC + 1> char_len;
    std::array<uint8_t, 129> position_len;  // room for every count the fields can carry
    // Built as symbols and tree roots, then packed in place into lookup entries.
    std::array<uint16_t, 1 << kCharTableBits> char_lookup;
    std::array<uint16_t, 1 << kPositionTableBits> position_lookup;
    uint64_t bit_buf = 0;
    int bit_count = 0;
    uint16_t block_remaining = 0;
    unsigned r_ = 0;        // window index of the next output byte
    unsigned flushed_ = 0;  // window index of the first byte not yet given to the engine
};

// Brings the look-ahead to at least 16 bits, several bytes at a time from the block taken
// from the engine. The next block is taken only when a byte of it is needed.
inline void Lh5Decoder::TopUp(uint64_t& bb, int& bc) {
    while (bc < 16) {
        if (in_ == in_end_) {
            bit_buf = bb;
            bit_count = bc;
            if (!TakeNextBlock()) {
                // Past the end the stream reads as zero bits, within a small allowance.
                if (++zero_bytes_ > kZeroBytesAllowedPastEnd) throw CodedDataExhausted{};
                bb <<= 8;
                bc += 8;
                continue;
            }
        }
        const size_t n = std::min(static_cast<size_t>(in_end_ - in_), static_cast<size_t>((56 - bc) >> 3));
        for (size_t i = 0; i < n; ++i) bb = (bb << 8) | in_[i];
        in_ += n;
        bc += static_cast<int>(n) * 8;
    }
}

// Pending output goes first, as it would have gone before the refill byte by byte.
bool Lh5Decoder::TakeNextBlock() {
    if (e_.EndOfInput()) return false;
    FlushOutput();
    const std::span<const uint8_t> block = e_.TakeBlock();
    in_ = block.data();
    in_end_ = in_ + block.size();
    return !block.empty();
}

void Lh5Decoder::ReturnUnusedInput() {
    // Bytes beyond the 16 to 23 bits a byte-wise reader would hold all come from the
    // current block (nothing is read ahead across a refill or after the end).
    const int extra = std::max(0, (bit_count - 16) >> 3);
    e_.ReturnBytes(static_cast<size_t>(in_end_ - in_) + static_cast<size_t>(extra));
    in_ = in_end_;
    bit_count -= extra * 8;
}

// Builds a lookup table of 2^tablebits entries from code lengths: codes up to tablebits
// long fill their entries directly, longer ones hang in a tree below their entry.
void Lh5Decoder::buildtable(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table) {
    const uint32_t tableSize = 1u << tablebits;
    uint32_t count[kMaxCodeLength + 1] = {};
    for (int i = 0; i < nchar; ++i) {
        if (bitlen[i] > kMaxCodeLength) throw ELZHBadDecodeTable();
        ++count[bitlen[i]];
    }
    // Left-aligned 16-bit start of each length's codes.
    uint32_t start[kMaxCodeLength + 2];
    start[1] = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) start[len + 1] = start[len] + (count[len] << (16 - len));
    if (start[kMaxCodeLength + 1] == 0) {
        // No symbol has a code; nothing may be decoded with it.
        std::fill(table, table + tableSize, kNoSymbol);
        return;
    }
    // Only a complete code covers every table entry exactly once; anything else would
    // write past the table or leave entries that lead nowhere.
    if (start[kMaxCodeLength + 1] != 1u << 16) throw ELZHBadDecodeTable();

    const int jutbits = 16 - tablebits;
    uint32_t weight[kMaxCodeLength + 1];
    for (int len = 1; len <= tablebits; ++len) {
        start[len] >>= jutbits;
        weight[len] = 1u << (tablebits - len);
    }
    for (int len = tablebits + 1; len <= kMaxCodeLength; ++len) weight[len] = 1u << (16 - len);

    // Entries taken by longer codes hold tree roots; they start empty.
    const uint32_t firstLong = start[tablebits + 1] >> jutbits;
    std::fill(table + std::min(firstLong, tableSize), table + tableSize, 0);

    unsigned avail = static_cast<unsigned>(nchar);
    const uint32_t mask = 1u << (15 - tablebits);
    for (int ch = 0; ch < nchar; ++ch) {
        const int len = bitlen[ch];
        if (len == 0) continue;
        uint32_t k = start[len];
        const uint32_t next = k + weight[len];
        if (len <= tablebits) {
            std::fill(table + k, table + next, static_cast<uint16_t>(ch));
        } else {
            uint16_t* p = &table[k >> jutbits];
            for (int i = len - tablebits; i > 0; --i) {
                if (*p == 0) {
                    tree_left[avail] = tree_right[avail] = 0;
                    *p = static_cast<uint16_t>(avail++);
                }
                p = (k & mask) ? &tree_right[*p] : &tree_left[*p];
                k <<= 1;
            }
            *p = static_cast<uint16_t>(ch);
        }
        start[len] = next;
    }
}

// Turns a built table into the lookup used while decoding, in place: symbol and code
// length in one entry.
void Lh5Decoder::PackTable(uint16_t* table, int tablebits, int nchar, const uint8_t* lengths) {
    for (uint32_t i = 0; i < (1u << tablebits); ++i) {
        const uint16_t v = table[i];
        if (v < nchar) {
            table[i] = static_cast<uint16_t>(v | lengths[v] << kLengthShift);
        } else {
            table[i] = v == kNoSymbol ? kNoSymbol : static_cast<uint16_t>(kTreeEntry | v);
        }
    }
}

// Decodes a symbol whose lookup entry is a tree node: the bits after the first
// `tablebits` of the 16-bit look-ahead choose the branches.
unsigned Lh5Decoder::WalkTree(uint16_t entry, unsigned window16, int tablebits, int nchar) const {
    if (entry == kNoSymbol) throw ELZHBadDecodeTable();
    unsigned s = entry & kSymbolMask;
    for (int bit = 15 - tablebits; s >= static_cast<unsigned>(nchar); --bit) {
        if (bit < 0) throw ELZHBadDecodeTable();  // cannot happen with a complete code
        s = ((window16 >> bit) & 1) ? tree_right[s] : tree_left[s];
    }
    return s;
}

// Reads the code lengths of the length-code set (19 symbols, 5-bit fields, two-bit
// zero count after the third length) or of the position set (14 symbols, 4-bit
// fields) and builds `position_lookup`.
void Lh5Decoder::read_position_len(int nn, int nbit, int special) {
    const unsigned n = getbits(nbit);
    if (n == 0) {
        const unsigned v = getbits(nbit);
        if (v >= static_cast<unsigned>(nn)) throw ELZHBadDecodeTable();
        std::fill(position_len.begin(), position_len.begin() + nn, 0);
        position_lookup.fill(static_cast<uint16_t>(v));
    } else {
        unsigned i = 0;
        while (i < n) {
            unsigned len = peekbits(3);
            if (len == 7) {
                // 111 then one more for each further one bit, up to the end of the look-ahead.
                const unsigned window = peekbits(16);
                for (int bit = 12; bit >= 0 && ((window >> bit) & 1); --bit) ++len;
            }
            fillbuf(len < 7 ? 3 : static_cast<int>(len) - 3);
            position_len[i++] = static_cast<uint8_t>(len);
            if (i == static_cast<unsigned>(special)) {
                for (unsigned z = getbits(2); z > 0; --z) position_len[i++] = 0;
            }
        }
        // Counts above nn leave lengths past the alphabet; they are never used.
        for (; i < static_cast<unsigned>(nn); ++i) position_len[i] = 0;
        buildtable(nn, position_len.data(), kPositionTableBits, position_lookup.data());
    }
    PackTable(position_lookup.data(), kPositionTableBits, nn, position_len.data());
}

// Reads the char/length code lengths, themselves coded with the length code, and
// builds `char_lookup`.
void Lh5Decoder::read_charLen() {
    const unsigned n = getbits(LH5_CBIT);
    if (n == 0) {
        const unsigned v = getbits(LH5_CBIT);
        if (v >= LH5_NC) throw ELZHBadDecodeTable();
        std::fill(char_len.begin(), char_len.begin() + LH5_NC, 0);
        char_lookup.fill(static_cast<uint16_t>(v));
    } else {
        if (n > LH5_NC) throw ELZHBadDecodeTable();
        unsigned i = 0;
        while (i < n) {
            const uint16_t entry = position_lookup[peekbits(kPositionTableBits)];
            unsigned c = entry & kSymbolMask;
            if (entry & kTreeEntry) c = WalkTree(entry, peekbits(16), kPositionTableBits, LH5_NT);
            fillbuf(position_len[c]);
            if (c > 2) {
                char_len[i++] = static_cast<uint8_t>(c - 2);
                continue;
            }
            const unsigned run = c == 0 ? 1 : c == 1 ? getbits(4) + 3 : getbits(LH5_CBIT) + 20;
            if (i + run > LH5_NC) throw ELZHBadDecodeTable();
            std::fill(char_len.begin() + i, char_len.begin() + i + run, 0);
            i += run;
        }
        std::fill(char_len.begin() + i, char_len.begin() + LH5_NC, 0);
        buildtable(LH5_NC, char_len.data(), kCharTableBits, char_lookup.data());
    }
    PackTable(char_lookup.data(), kCharTableBits, LH5_NC, char_len.data());
}

void Lh5Decoder::ReadBlockHead() {
    block_remaining = static_cast<uint16_t>(getbits(16));
    read_position_len(LH5_NT, LH5_TBIT, 3);
    read_charLen();
    read_position_len(LH5_NP, LH5_PBIT, -1);
}

// Hands the window to the engine when it fills. `r` moves on as the bytes are written.
inline void Lh5Decoder::CopyMatch(unsigned& r, unsigned distance, unsigned length) {
    CopyMatchInWindow<LH5_DICSIZ>(slide_text.data(), r, distance, length, [this](unsigned end) {
        r_ = end;
        FlushOutput();
    });
}

void Lh5Decoder::Expand(int32_t expectedSize) {
    fillbuf(0);  // the first 16 bits
    std::fill(slide_text.begin(), slide_text.begin() + LH5_DICSIZ, 0x20);
    r_ = flushed_ = 0;

    // The hot state lives in locals; members are brought up to date around every call
    // that reads a block head, refills the input or may raise.
    uint64_t bb = bit_buf;
    int bc = bit_count;
    unsigned r = 0;
    uint8_t* const text = slide_text.data();
    auto peek = [&](int n) { return static_cast<unsigned>(bb >> (bc - n)) & ((1u << n) - 1); };
    // Brings the look-ahead back to 16 bits after tokens decoded from a full buffer.
    // Those leave enough coded bytes in the current block for it (see below), so this
    // takes nothing beyond the block: the same input a refill after each step would take.
    auto topUpInBlock = [&] {
        if (bc < 16) {
            r_ = r;
            TopUp(bb, bc);
        }
    };

    // One token. Checked: the look-ahead is kept at 16 bits after every step, refilling
    // across input blocks and past the end exactly where a byte-wise reader would.
    // Unchecked: the caller has put kTokenBits in the look-ahead from the current block.
    auto token = [&](auto checked, int64_t& produced) {
        constexpr bool kChecked = decltype(checked)::value;
        auto drop = [&](int n) {
            bc -= n;
            if constexpr (kChecked) {
                if (bc < 16) {
                    r_ = r;
                    TopUp(bb, bc);
                }
            }
        };
        unsigned c;
        {
            const uint16_t entry = char_lookup[peek(kCharTableBits)];
            if (!(entry & kTreeEntry)) {
                c = entry & kSymbolMask;
                drop(entry >> kLengthShift);
            } else {
                c = WalkTree(entry, peek(16), kCharTableBits, LH5_NC);
                drop(char_len[c]);
            }
        }
        if (c < 256) {
            text[r++] = static_cast<uint8_t>(c);
            ++produced;
            if (r == LH5_DICSIZ) {
                r_ = r;
                FlushOutput();
                r = 0;
            }
            return;
        }

        // A match that runs past the recorded size is cut there: the output is
        // exactly that size, as long as the coded data holds.
        const unsigned length = static_cast<unsigned>(
            std::min<int64_t>(c - 256 + LH5_THRESHOLD, static_cast<int64_t>(expectedSize) - produced));
        unsigned position;
        {
            const uint16_t entry = position_lookup[peek(kPositionTableBits)];
            unsigned j;
            int codeLength;
            if (!(entry & kTreeEntry)) {
                j = entry & kSymbolMask;
                codeLength = entry >> kLengthShift;
            } else {
                j = WalkTree(entry, peek(16), kPositionTableBits, LH5_NP);
                codeLength = position_len[j];
            }
            if (j <= 1) {
                position = j;
                drop(codeLength);
            } else if constexpr (kChecked) {
                drop(codeLength);
                position = (1u << (j - 1)) + peek(static_cast<int>(j) - 1);
                drop(static_cast<int>(j) - 1);
            } else {
                // The code and the bits after it in one step.
                const int all = codeLength + static_cast<int>(j) - 1;
                position = (1u << (j - 1)) + (peek(all) & ((1u << (j - 1)) - 1));
                drop(all);
            }
        }
        produced += length;
        CopyMatch(r, position + 1, length);
    };

    int64_t produced = 0;
    // Tokens left in the block and the coded bytes at hand, kept in locals, where the
    // window's byte stores cannot be taken to change them.
    uint16_t remaining = block_remaining;
    const uint8_t* in = in_;
    const uint8_t* inEnd = in_end_;
    try {
        while (produced < expectedSize) {
            if (remaining == 0) {
                topUpInBlock();
                bit_buf = bb;
                bit_count = bc;
                r_ = r;
                ReadBlockHead();
                bb = bit_buf;
                bc = bit_count;
                remaining = block_remaining;
                in = in_;
                inEnd = in_end_;
            }
            --remaining;
            if (inEnd - in >= 8) {
                // With eight coded bytes left in the block, one token cannot use up the
                // look-ahead and the block together: no step of it would have refilled
                // across blocks, so the look-ahead is filled from the block at once.
                if (bc < kTokenBits) {
                    uint64_t word;
                    std::memcpy(&word, in, sizeof word);
                    word = __builtin_bswap64(word);
                    const int take = (63 - bc) >> 3;
                    bb = (bb << (8 * take)) | (word >> (64 - 8 * take));
                    in += take;
                    in_ = in;
                    bc += 8 * take;
                }
                token(std::false_type{}, produced);
            } else {
                topUpInBlock();
                token(std::true_type{}, produced);
                in = in_;
                inEnd = in_end_;
            }
        }
        topUpInBlock();
    } catch (...) {
        // What was decoded before the failure reaches the engine, as it would byte by
        // byte. (A failure while the window wraps comes from its flush, which has
        // already marked everything up to the wrap as handed over.)
        bit_buf = bb;
        bit_count = bc;
        r_ = r & kWindowMask;
        FlushOutput();
        throw;
    }
    bit_buf = bb;
    bit_count = bc;
    r_ = r;
    FlushOutput();
}

bool Lh5Decoder::ConsumedPastEnd() const {
    // The zero bytes stand last in the look-ahead: unless all of them are still unread,
    // a symbol was decoded from bits the coded data does not hold.
    return zero_bytes_ * 8 > bit_count;
}

}  // namespace

void ExpandLZH5(TCodingEngine& engine, int32_t expectedSize) {
    if (expectedSize == 0) return;
    auto decoder = std::make_unique<Lh5Decoder>(engine);
    try {
        decoder->Expand(expectedSize);
        if (decoder->ConsumedPastEnd()) engine.MarkInputTruncated();
    } catch (const CodedDataExhausted&) {
        engine.MarkInputTruncated();
    }
    decoder->ReturnUnusedInput();
}

}  // namespace brevix
