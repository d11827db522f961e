// The fixed prefix code of the upper six bits of a match position, and its inverse.
// Near positions are the common case, so they get the short codes: lengths 3 to 8,
// assigned canonically in increasing order from the all-zero code.
#include <array>

#include "lz/LzhCode.h"

namespace brevix::lzh {

namespace {

constexpr int CodeLength(int u) {
    if (u < 1) return 3;
    if (u < 4) return 4;
    if (u < 12) return 5;
    if (u < 24) return 6;
    if (u < 48) return 7;
    return 8;
}

struct PositionTables {
    std::array<uint8_t, 64> length{};
    std::array<uint8_t, 64> code{};
    std::array<uint8_t, 256> decode{};
    std::array<uint8_t, 256> decodeLength{};
};

constexpr PositionTables MakeTables() {
    PositionTables t;
    unsigned next = 0;  // next canonical code, right-aligned
    int previousLength = CodeLength(0);
    for (int u = 0; u < 64; ++u) {
        const int len = CodeLength(u);
        next <<= (len - previousLength);
        previousLength = len;
        t.length[u] = static_cast<uint8_t>(len);
        t.code[u] = static_cast<uint8_t>(next << (8 - len));
        // Every 8-bit value that starts with this code decodes to u.
        const unsigned first = next << (8 - len);
        for (unsigned b = first; b < first + (1u << (8 - len)); ++b) {
            t.decode[b] = static_cast<uint8_t>(u);
            t.decodeLength[b] = static_cast<uint8_t>(len);
        }
        ++next;
    }
    return t;
}

constexpr PositionTables kTables = MakeTables();

static_assert(kTables.code[0] == 0x00 && kTables.code[1] == 0x20 && kTables.code[5] == 0x58);
static_assert(kTables.code[61] == 0xFD && kTables.code[63] == 0xFF);

}  // namespace

const std::array<uint8_t, 64> POS_CODE_LEN = kTables.length;
const std::array<uint8_t, 64> POS_CODE = kTables.code;
const std::array<uint8_t, 256> POS_DECODE = kTables.decode;
const std::array<uint8_t, 256> POS_DECODE_LEN = kTables.decodeLength;

}  // namespace brevix::lzh
