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
// Set in every char/length entry that is not a literal with its code: match lengths
// (symbols from 256), tree nodes and the entry of a code without symbols.
constexpr uint16_t kNotALiteral = kTreeEntry | 0x100;

// Position lookup entries hold the position symbol (bits 5-8) and the bits its code
// and the position bits after it take together (bits 0-4), so that one step consumes
// both; tree entries and kNoSymbol as above.
constexpr int kPositionSymbolShift = 5;
constexpr uint16_t kPositionBitsMask = 0x1F;

// Position bits that follow a position symbol, and for each symbol the distance
// (position + 1) of its first position with the mask of those bits.
constexpr int ExtraBits(unsigned symbol) { return symbol <= 1 ? 0 : static_cast<int>(symbol) - 1; }
struct PositionStep {
    uint16_t distance;
    uint16_t mask;
};
constexpr auto kPositionSteps = [] {
    std::array<PositionStep, 16> a{};
    for (unsigned j = 0; j < a.size(); ++j) {
        a[j].distance = static_cast<uint16_t>((j <= 1 ? j : 1u << (j - 1)) + 1);
        a[j].mask = static_cast<uint16_t>((1u << ExtraBits(j)) - 1);
    }
    return a;
}();

constexpr unsigned kWindowMask = LH5_DICSIZ - 1;

// Bits a token takes at most: a 16-bit char/length code, a 16-bit position code and
// 12 position bits. With that many in the look-ahead a token needs no refill.
constexpr int kTokenBits = 44;
// Coded bytes that must remain in the input block for a refill of the look-ahead from
// it: the refill loads eight and takes at most seven, so two or more stay until the next
// refill. A token decoded from kTokenBits with two coded bytes behind them leaves at
// least 16 bits, so a byte-wise reader would not have gone to the next block during it.
constexpr ptrdiff_t kFastBlockBytes = 9;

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
    // `bit_buf` holds `bit_count` unread bits at its top, oldest first; at least 16 are
    // there between steps. The engine's input is refilled only when fewer would remain,
    // which is exactly when a 16-bit look-ahead needs the next byte. Below the unread
    // bits it holds the start of the block's coded bytes that follow them, or zeros, so
    // that a refill may lay those bytes over it again.
    void TopUp() {
        if (bit_count < 16) TopUpFromInput();
    }
    void TopUpFromInput();
    // Takes the engine's next block of coded bytes; false at the end of the input.
    bool TakeNextBlock();
    void fillbuf(int n) {
        bit_buf <<= n;
        bit_count -= n;
        TopUp();
    }
    unsigned peekbits(int n) const { return static_cast<unsigned>(bit_buf >> (64 - n)); }  // n from 1 to 16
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
    template <typename Entry>
    void buildtable(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table, Entry entry);
    unsigned WalkTree(uint16_t entry, unsigned window16, int tablebits, int nchar) const;
    template <typename Entry>
    void read_position_len(int nn, int nbit, int special, Entry entry);
    void read_charLen();
    void ReadBlockHead();

    // ---- tokens ----
    // Kept out of line: inlined into the run's loop, its state would not stay in registers.
    __attribute__((noinline)) void DecodeFast();
    void DecodeCheckedToken();

    TCodingEngine& e_;
    int zero_bytes_ = 0;
    uint32_t left_ = 0;  // bytes still to produce
    // Coded bytes taken from the engine and not yet in the look-ahead.
    const uint8_t* in_ = nullptr;
    const uint8_t* in_end_ = nullptr;

    // The window, with room for a match written past its end before it wraps, and for
    // the eight-byte steps of a match copy beyond that.
    std::array<uint8_t, LH5_DICSIZ + LH5_MAXMATCH + kMatchCopyStep> slide_text;
    std::array<uint16_t, 2 * LH5_NC> tree_left;
    std::array<uint16_t, 2 * LH5_NC> tree_right;
    std::array<uint8_t, LH5_NC + 1> char_len;
    std::array<uint8_t, 129> position_len;  // room for every count the fields can carry
    // Built as symbols and tree roots, then packed in place into lookup entries.
    std::array<uint16_t, 1 << kCharTableBits> char_lookup;
    std::array<uint16_t, 1 << kPositionTableBits> position_lookup;
    uint64_t bit_buf = 0;
    int bit_count = 0;
    uint32_t tokens_left_ = 0;  // tokens still to come in the current block
    unsigned r_ = 0;            // window index of the next output byte
    unsigned flushed_ = 0;      // window index of the first byte not yet given to the engine
};

// Brings the look-ahead to at least 16 bits, several bytes at a time from the block taken
// from the engine. The next block is taken only when a byte of it is needed.
void Lh5Decoder::TopUpFromInput() {
    while (bit_count < 16) {
        if (in_ == in_end_ && !TakeNextBlock()) {
            // Past the end the stream reads as zero bits, within a small allowance.
            if (++zero_bytes_ > kZeroBytesAllowedPastEnd) throw CodedDataExhausted{};
            bit_count += 8;
            continue;
        }
        const size_t n = std::min(static_cast<size_t>(in_end_ - in_), static_cast<size_t>((56 - bit_count) >> 3));
        uint64_t bb = bit_buf;
        int bc = bit_count;
        for (size_t i = 0; i < n; ++i, bc += 8) bb |= static_cast<uint64_t>(in_[i]) << (56 - bc);
        bit_buf = bb;
        bit_count = bc;
        in_ += n;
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
// long fill their entries with entry(symbol), longer ones hang in a tree below their
// entry, which is marked kTreeEntry.
template <typename Entry>
void Lh5Decoder::buildtable(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table, Entry entry) {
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
            std::fill(table + k, table + next, entry(ch));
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
    // A complete code gives every entry past the short codes a tree.
    for (uint32_t i = firstLong; i < tableSize; ++i) table[i] |= kTreeEntry;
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
// fields) and builds `position_lookup` with entry(symbol) for each short code.
template <typename Entry>
void Lh5Decoder::read_position_len(int nn, int nbit, int special, Entry entry) {
    const unsigned n = getbits(nbit);
    if (n == 0) {
        const unsigned v = getbits(nbit);
        if (v >= static_cast<unsigned>(nn)) throw ELZHBadDecodeTable();
        std::fill(position_len.begin(), position_len.begin() + nn, 0);
        position_lookup.fill(entry(v));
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
        buildtable(nn, position_len.data(), kPositionTableBits, position_lookup.data(), entry);
    }
}

// Reads the char/length code lengths, themselves coded with the length code, and
// builds `char_lookup`.
void Lh5Decoder::read_charLen() {
    const unsigned n = getbits(LH5_CBIT);
    if (n == 0) {
        const unsigned v = getbits(LH5_CBIT);
        if (v >= LH5_NC) throw ELZHBadDecodeTable();
        std::fill(char_len.begin(), char_len.begin() + LH5_NC, 0);
        char_lookup.fill(static_cast<uint16_t>(v));  // a code of no bits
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
        buildtable(LH5_NC, char_len.data(), kCharTableBits, char_lookup.data(),
                   [this](int c) { return static_cast<uint16_t>(c | char_len[c] << kLengthShift); });
    }
}

void Lh5Decoder::ReadBlockHead() {
    // A count of 0 stands for 65,536 tokens.
    const unsigned count = getbits(16);
    tokens_left_ = count != 0 ? count : 1u << 16;
    read_position_len(LH5_NT, LH5_TBIT, 3,
                      [this](unsigned c) { return static_cast<uint16_t>(c | position_len[c] << kLengthShift); });
    read_charLen();
    read_position_len(LH5_NP, LH5_PBIT, -1, [this](unsigned j) {
        return static_cast<uint16_t>(j << kPositionSymbolShift | (position_len[j] + ExtraBits(j)));
    });
}

// Decodes tokens while the input block surely holds them, from a look-ahead refilled
// from the block with one eight-byte load whenever it holds fewer than kTokenBits bits.
// Returns at the end of the coded block or of the output, or when a token might need
// more than the input block holds. The state lives in locals here and goes back to the
// members before anything that may raise or hand output to the engine.
void Lh5Decoder::DecodeFast() {
    const uint8_t* in = in_;
    if (in_end_ - in < kFastBlockBytes) return;
    // The last place in the block from which a refill may load.
    const uint8_t* const refillEnd = in_end_ - kFastBlockBytes;
    uint64_t bb = bit_buf;
    int bc = bit_count;
    unsigned r = r_;
    uint32_t left = left_;
    uint32_t tokens = tokens_left_;
    uint8_t* const text = slide_text.data();
    auto save = [&] {
        bit_buf = bb;
        bit_count = bc;
        in_ = in;
        r_ = r;
    };
    auto peek = [&](int n) { return static_cast<unsigned>(bb >> (64 - n)); };
    auto drop = [&](unsigned n) {
        bb <<= n;
        bc -= static_cast<int>(n);
    };
    auto putLiteral = [&](unsigned c) {
        text[r] = static_cast<uint8_t>(c);
        --left;
        if (++r == LH5_DICSIZ) {
            save();
            FlushOutput();
            r = 0;
        }
    };

    while (tokens != 0 && left != 0) {
        if (bc < kTokenBits) {
            // As many whole bytes as fit are laid below the unread bits, over the same
            // bytes where they are already there.
            if (in > refillEnd) break;
            uint64_t word;
            std::memcpy(&word, in, sizeof word);
            bb |= __builtin_bswap64(word) >> bc;
            in += (63 - bc) >> 3;
            bc |= 56;
        }
        --tokens;
        unsigned c;
        {
            const unsigned entry = char_lookup[peek(kCharTableBits)];
            if (!(entry & kNotALiteral)) {
                drop(entry >> kLengthShift);
                putLiteral(entry);
                continue;
            }
            if (!(entry & kTreeEntry)) {
                c = entry & kSymbolMask;
                drop(entry >> kLengthShift);
            } else {
                save();
                c = WalkTree(static_cast<uint16_t>(entry), peek(16), kCharTableBits, LH5_NC);
                drop(char_len[c]);
                if (c < 256) {
                    putLiteral(c);
                    continue;
                }
            }
        }
        // A match that runs past the recorded size is cut there: the output is
        // exactly that size, as long as the coded data holds.
        const unsigned length = std::min<uint32_t>(c - 256 + LH5_THRESHOLD, left);
        unsigned j;
        unsigned bits;  // of the position code and the position bits after it
        {
            const unsigned entry = position_lookup[peek(kPositionTableBits)];
            if (!(entry & kTreeEntry)) {
                j = entry >> kPositionSymbolShift;
                bits = entry & kPositionBitsMask;
            } else {
                save();
                j = WalkTree(static_cast<uint16_t>(entry), peek(16), kPositionTableBits, LH5_NP);
                bits = position_len[j] + static_cast<unsigned>(ExtraBits(j));
            }
        }
        // The code and the position bits in one step; with no bits at all the mask is 0.
        const PositionStep step = kPositionSteps[j];
        const unsigned distance = step.distance + (static_cast<unsigned>(bb >> ((64 - bits) & 63)) & step.mask);
        drop(bits);
        left -= length;
        CopyMatchInWindow<LH5_DICSIZ>(text, r, distance, length, [&](unsigned end) {
            save();
            r_ = end;
            FlushOutput();
        });
    }
    save();
    left_ = left;
    tokens_left_ = tokens;
}

// One token, the look-ahead brought back to 16 bits after every step, so that the input
// is refilled across blocks and past the end exactly where a byte-wise reader would.
void Lh5Decoder::DecodeCheckedToken() {
    --tokens_left_;
    unsigned c;
    {
        const uint16_t entry = char_lookup[peekbits(kCharTableBits)];
        if (!(entry & kTreeEntry)) {
            c = entry & kSymbolMask;
            fillbuf(entry >> kLengthShift);
        } else {
            c = WalkTree(entry, peekbits(16), kCharTableBits, LH5_NC);
            fillbuf(char_len[c]);
        }
    }
    if (c < 256) {
        slide_text[r_++] = static_cast<uint8_t>(c);
        --left_;
        if (r_ == LH5_DICSIZ) FlushOutput();
        return;
    }
    const unsigned length = std::min<uint32_t>(c - 256 + LH5_THRESHOLD, left_);
    unsigned j;
    {
        const uint16_t entry = position_lookup[peekbits(kPositionTableBits)];
        int codeLength;
        if (!(entry & kTreeEntry)) {
            j = entry >> kPositionSymbolShift;
            codeLength = (entry & kPositionBitsMask) - ExtraBits(j);
        } else {
            j = WalkTree(entry, peekbits(16), kPositionTableBits, LH5_NP);
            codeLength = position_len[j];
        }
        fillbuf(codeLength);
    }
    unsigned distance = kPositionSteps[j].distance;
    if (j > 1) distance += getbits(ExtraBits(j));
    left_ -= length;
    unsigned r = r_;
    CopyMatchInWindow<LH5_DICSIZ>(slide_text.data(), r, distance, length, [this](unsigned end) {
        r_ = end;
        FlushOutput();
    });
    r_ = r;
}

void Lh5Decoder::Expand(int32_t expectedSize) {
    fillbuf(0);  // the first 16 bits
    std::fill(slide_text.begin(), slide_text.begin() + LH5_DICSIZ, 0x20);
    r_ = flushed_ = 0;
    left_ = static_cast<uint32_t>(std::max(expectedSize, 0));
    try {
        while (left_ != 0) {
            if (tokens_left_ == 0) {
                TopUp();
                ReadBlockHead();
            }
            DecodeFast();
            if (left_ != 0 && tokens_left_ != 0) {
                // Near the end of the input block: one token the careful way.
                TopUp();
                DecodeCheckedToken();
            }
        }
        TopUp();
    } catch (...) {
        // What was decoded before the failure reaches the engine, as it would byte by
        // byte. (A failure while the window wraps comes from its flush, which has
        // already marked everything up to the wrap as handed over.)
        r_ &= kWindowMask;
        FlushOutput();
        throw;
    }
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
