// Builds Windows bitmap files field by field, independently of the library's writer, so
// that tests can state exactly which variant they feed in.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bmptest {

// Members are in the order tests write them; Build stores each entry as blue, green, red.
struct Rgb {
    uint8_t R, G, B;
};

// Build writes these fields as they stand and does not check them against each other, so a spec
// may contradict itself, such as a Height that does not match Pixels.
struct BmpSpec {
    bool FileHeader = true;
    int HeaderSize = 40;  // 12 (core), 40, 52, 56, 108, 124
    int32_t Width = 0;
    int32_t Height = 0;  // negative: top-down rows
    int Bits = 24;
    uint32_t Compression = 0;
    std::vector<Rgb> Colors{};
    std::vector<uint8_t> ColorReserved{};  // fourth byte of each entry (default 0)
    // Not derived from Colors: the table written always has Colors.size() entries, whatever count
    // is stated here.
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
    int32_t XPels = 0, YPels = 0;
    // When false, the image size field is written as 0.
    bool SizeImageGiven = true;
    // Headers of 52 bytes or more hold the masks inside themselves whatever Compression says:
    // three at 52, four from 56 up.
    std::array<uint32_t, 4> Masks{};  // after a 40-byte header when Compression is 3 or 6
    std::vector<uint8_t> Pixels{};    // as stored
};

// Appends the low bytes of v, lowest first: 0x1234 in 2 bytes gives 34 12. A negative number cast
// to uint32_t keeps its two's complement form, so a height of -2 becomes FE FF FF FF.
inline void Put(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Stored rows, each padded to four bytes; Value(x, row) gives the pixel of the row-th
// stored row: a colour index, a 16- or 32-bit word, or 0xRRGGBB for 24 bits.
inline std::vector<uint8_t> Rows(int bits, int width, int rows, const std::function<uint32_t(int, int)>& Value) {
    // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 4 words, so 16 bytes with one of padding.
    const int rowBytes = (width * bits + 31) / 32 * 4;
    // Must start at zero: the 1- and 4-bit cases only OR bits in, and the padding is never
    // written.
    std::vector<uint8_t> out(static_cast<size_t>(rowBytes) * rows, 0);
    for (int r = 0; r < rows; ++r) {
        uint8_t* p = out.data() + static_cast<size_t>(rowBytes) * r;
        for (int x = 0; x < width; ++x) {
            const uint32_t v = Value(x, r);
            switch (bits) {
                // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, bit 6.
                case 1: p[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
                // Even x takes the high half of the byte, odd x the low half.
                case 4: p[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
                case 8: p[x] = static_cast<uint8_t>(v); break;
                case 16:
                    p[2 * x] = static_cast<uint8_t>(v);
                    p[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                case 24:
                    p[3 * x] = static_cast<uint8_t>(v);
                    p[3 * x + 1] = static_cast<uint8_t>(v >> 8);
                    p[3 * x + 2] = static_cast<uint8_t>(v >> 16);
                    break;
                case 32:
                    for (int i = 0; i < 4; ++i) p[4 * x + i] = static_cast<uint8_t>(v >> (8 * i));
                    break;
            }
        }
    }
    return out;
}

inline std::string Build(const BmpSpec& s) {
    std::string info;
    const bool fields = s.Compression == 3 || s.Compression == 6;
    Put(info, static_cast<uint32_t>(s.HeaderSize), 4);
    if (s.HeaderSize == 12) {
        Put(info, static_cast<uint32_t>(s.Width), 2);
        Put(info, static_cast<uint32_t>(s.Height), 2);
        Put(info, 1, 2);
        Put(info, static_cast<uint32_t>(s.Bits), 2);
    } else {
        Put(info, static_cast<uint32_t>(s.Width), 4);
        Put(info, static_cast<uint32_t>(s.Height), 4);
        Put(info, 1, 2);
        Put(info, static_cast<uint32_t>(s.Bits), 2);
        Put(info, s.Compression, 4);
        Put(info, s.SizeImageGiven ? static_cast<uint32_t>(s.Pixels.size()) : 0, 4);
        Put(info, static_cast<uint32_t>(s.XPels), 4);
        Put(info, static_cast<uint32_t>(s.YPels), 4);
        Put(info, s.ClrUsed, 4);
        Put(info, s.ClrImportant, 4);
        if (s.HeaderSize >= 52)
            for (int i = 0; i < (s.HeaderSize >= 56 ? 4 : 3); ++i) Put(info, s.Masks[i], 4);
        // Fills the rest of the 108- and 124-byte headers with zeros; at 40, 52 and 56 the size is
        // already right.
        info.resize(static_cast<size_t>(s.HeaderSize), '\0');
        // Here the masks follow the header and are not counted in its size field, so they have to
        // come after the resize.
        if (fields && s.HeaderSize == 40)
            for (int i = 0; i < (s.Compression == 6 ? 4 : 3); ++i) Put(info, s.Masks[i], 4);
    }
    for (size_t i = 0; i < s.Colors.size(); ++i) {
        info.push_back(static_cast<char>(s.Colors[i].B));
        info.push_back(static_cast<char>(s.Colors[i].G));
        info.push_back(static_cast<char>(s.Colors[i].R));
        // Entries after a 12-byte header have three bytes, all others four.
        if (s.HeaderSize != 12) info.push_back(static_cast<char>(i < s.ColorReserved.size() ? s.ColorReserved[i] : 0));
    }
    std::string out;
    if (s.FileHeader) {
        out = "BM";
        Put(out, static_cast<uint32_t>(14 + info.size() + s.Pixels.size()), 4);
        Put(out, 0, 4);
        // Offset of the pixels: a 40-byte header with two colours gives 14 + 40 + 8 = 62.
        Put(out, static_cast<uint32_t>(14 + info.size()), 4);
    }
    out += info;
    out.append(s.Pixels.begin(), s.Pixels.end());
    return out;
}

}  // namespace bmptest
