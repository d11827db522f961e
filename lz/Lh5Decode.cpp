// The -lh5- block decoder: static canonical Huffman codes sent at the head of each
// block, an 8,192-byte window, matches of 3 to 256 bytes.
//
// The coded data may be hostile. Code lengths are checked before any table is built,
// a code must be complete (or empty) before its table is trusted, and tree walks are
// bounded, so no input reads or writes outside a table or loops without end.
#include <algorithm>
#include <array>
#include <memory>

#include "core/Engine.h"
#include "lz/Lh5Format.h"

namespace brevix {

namespace {

using namespace lh5;

// Bytes read past the end of the coded data before the data counts as cut short. The
// bit reader looks at most two bytes ahead of the bits it has used, so a whole stream
// never needs more than two; eight leaves room for an encoder that rounds differently.
constexpr int kZeroBytesAllowedPastEnd = 8;

// Table entry of a code that has no symbols at all: nothing can be decoded with it.
constexpr uint16_t kNoSymbol = 0xFFFF;

// Thrown by the bit reader when the coded data has clearly run out.
struct CodedDataExhausted {};

class Lh5Decoder {
public:
    explicit Lh5Decoder(TCompThreadSafety& engine) : engine_(engine) {}

    void Expand(int32_t expectedSize);

private:
    // ---- bit reader ----
    // `bit_buf` holds `bit_count` unread bits in its low end, oldest first. After every
    // step at least 16 are there, and bytes are taken from the input only when fewer
    // would remain, so input is read exactly as far as a 16-bit look-ahead needs.
    uint8_t NextByte() {
        if (!engine_.EndOfInput) {
            const uint8_t b = engine_.GetChar();
            if (!engine_.EndOfInput) return b;
        }
        // Past the end the stream reads as zero bits, within a small allowance.
        if (++zero_bytes_ > kZeroBytesAllowedPastEnd) throw CodedDataExhausted{};
        return 0;
    }
    // Drops n bits (0-17).
    void fillbuf(int n) {
        bit_count -= n;
        while (bit_count < 16) {
            bit_buf = (bit_buf << 8) | NextByte();
            bit_count += 8;
        }
    }
    // The next n bits (1-16) without using them.
    unsigned peekbits(int n) const {
        return static_cast<unsigned>(bit_buf >> (bit_count - n)) & ((1u << n) - 1);
    }
    unsigned getbits(int n) {
        const unsigned v = peekbits(n);
        fillbuf(n);
        return v;
    }

    // ---- codes ----
    void buildtable(int nchar, const uint8_t* bitlen, int tablebits, uint16_t* table);
    unsigned DecodeWithTable(const uint16_t* table, int tablebits, int nchar, const uint8_t* lengths);
    void read_position_len(int nn, int nbit, int special);
    void read_charLen();
    void ReadBlockHead();
    unsigned DecodeChar5() {
        if (block_remaining == 0) ReadBlockHead();
        --block_remaining;
        const unsigned s = char_table[peekbits(kCharTableBits)];
        if (s < LH5_NC) {
            fillbuf(char_len[s]);
            return s;
        }
        return DecodeWithTable(char_table.data(), kCharTableBits, LH5_NC, char_len.data());
    }
    unsigned DecodePosition5() {
        unsigned j = position_table[peekbits(kPositionTableBits)];
        if (j < LH5_NP) {
            fillbuf(position_len[j]);
        } else {
            j = DecodeWithTable(position_table.data(), kPositionTableBits, LH5_NP, position_len.data());
        }
        if (j <= 1) return j;
        return (1u << (j - 1)) + getbits(static_cast<int>(j) - 1);
    }

    void CopyMatch(unsigned length, unsigned position);

    TCompThreadSafety& engine_;
    int zero_bytes_ = 0;

    std::array<uint8_t, LH5_DICSIZ> slide_text;
    std::array<uint16_t, 2 * LH5_NC> tree_left;
    std::array<uint16_t, 2 * LH5_NC> tree_right;
    std::array<uint8_t, LH5_NC + 1> char_len;
    std::array<uint16_t, 1 << kCharTableBits> char_table;
    std::array<uint8_t, 129> position_len;  // room for every count the fields can carry
    std::array<uint16_t, 1 << kPositionTableBits> position_table;
    uint64_t bit_buf = 0;
    int bit_count = 0;
    uint16_t block_remaining = 0;
    unsigned r_ = 0;  // window position of the next output byte
};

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

// Decodes a symbol whose table entry is a tree node: the bits after the first
// `tablebits` choose the branches, then the whole code length is used up.
unsigned Lh5Decoder::DecodeWithTable(const uint16_t* table, int tablebits, int nchar, const uint8_t* lengths) {
    unsigned s = table[peekbits(tablebits)];
    if (s < static_cast<unsigned>(nchar)) {
        fillbuf(lengths[s]);
        return s;
    }
    if (s == kNoSymbol) throw ELZHBadDecodeTable();
    const unsigned window = peekbits(16);
    for (int bit = 15 - tablebits; s >= static_cast<unsigned>(nchar); --bit) {
        if (bit < 0) throw ELZHBadDecodeTable();  // cannot happen with a complete code
        s = ((window >> bit) & 1) ? tree_right[s] : tree_left[s];
    }
    fillbuf(lengths[s]);
    return s;
}

// Reads the code lengths of the length-code set (19 symbols, 5-bit fields, two-bit
// zero count after the third length) or of the position set (14 symbols, 4-bit
// fields) and builds `position_table`.
void Lh5Decoder::read_position_len(int nn, int nbit, int special) {
    const unsigned n = getbits(nbit);
    if (n == 0) {
        const unsigned v = getbits(nbit);
        if (v >= static_cast<unsigned>(nn)) throw ELZHBadDecodeTable();
        std::fill(position_len.begin(), position_len.begin() + nn, 0);
        position_table.fill(static_cast<uint16_t>(v));
        return;
    }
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
    buildtable(nn, position_len.data(), kPositionTableBits, position_table.data());
}

// Reads the char/length code lengths, themselves coded with the length code, and
// builds `char_table`.
void Lh5Decoder::read_charLen() {
    const unsigned n = getbits(LH5_CBIT);
    if (n == 0) {
        const unsigned v = getbits(LH5_CBIT);
        if (v >= LH5_NC) throw ELZHBadDecodeTable();
        std::fill(char_len.begin(), char_len.begin() + LH5_NC, 0);
        char_table.fill(static_cast<uint16_t>(v));
        return;
    }
    if (n > LH5_NC) throw ELZHBadDecodeTable();
    unsigned i = 0;
    while (i < n) {
        const unsigned c = DecodeWithTable(position_table.data(), kPositionTableBits, LH5_NT, position_len.data());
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
    buildtable(LH5_NC, char_len.data(), kCharTableBits, char_table.data());
}

void Lh5Decoder::ReadBlockHead() {
    block_remaining = static_cast<uint16_t>(getbits(16));
    read_position_len(LH5_NT, LH5_TBIT, 3);
    read_charLen();
    read_position_len(LH5_NP, LH5_PBIT, -1);
}

// Copies `length` bytes from `position` + 1 bytes back, one at a time, so that a
// match may repeat bytes it has just written.
void Lh5Decoder::CopyMatch(unsigned length, unsigned position) {
    constexpr unsigned kMask = LH5_DICSIZ - 1;
    unsigned from = (r_ - position - 1) & kMask;
    uint8_t* text = slide_text.data();
    if (r_ + length <= LH5_DICSIZ && from + length <= LH5_DICSIZ) {
        uint8_t* to = text + r_;
        const uint8_t* src = text + from;
        for (unsigned i = 0; i < length; ++i) to[i] = src[i];
        engine_.PutBlock(to, length);
        r_ = (r_ + length) & kMask;
        return;
    }
    for (unsigned i = 0; i < length; ++i) {
        const uint8_t b = text[from];
        text[r_] = b;
        engine_.PutChar(b);
        r_ = (r_ + 1) & kMask;
        from = (from + 1) & kMask;
    }
}

void Lh5Decoder::Expand(int32_t expectedSize) {
    fillbuf(0);  // the first 16 bits
    slide_text.fill(0x20);
    r_ = 0;
    int64_t produced = 0;
    while (produced < expectedSize) {
        const unsigned c = DecodeChar5();
        if (c < 256) {
            slide_text[r_] = static_cast<uint8_t>(c);
            engine_.PutChar(static_cast<uint8_t>(c));
            r_ = (r_ + 1) & (LH5_DICSIZ - 1);
            ++produced;
        } else {
            const unsigned length = c - 256 + LH5_THRESHOLD;
            CopyMatch(length, DecodePosition5());
            produced += length;
        }
    }
}

}  // namespace

void TCompThreadSafety::ExpandLZH5(int32_t expectedSize) {
    if (expectedSize == 0) return;
    auto decoder = std::make_unique<Lh5Decoder>(*this);
    try {
        decoder->Expand(expectedSize);
    } catch (const CodedDataExhausted&) {
        InputTruncated = true;
    }
}

}  // namespace brevix
