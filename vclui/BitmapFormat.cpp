/*
 * Turns Windows bitmap data into a QImage plus the header values a rewrite needs, and writes such
 * a pair back. ReadDib walks the stream through Source in a fixed order: file header, ReadHeader,
 * CheckHeader, colour masks, colour table, then pixels through DecodeRle or DecodeRows. Steps up
 * to the colour table start where the previous one stopped, so none can be moved or left out.
 * FormatOf settles both the reported format and the kind of image NewImage makes, and the row
 * decoders rely on that match. Channel converts masked pixel fields to 8 bits and back. Data that
 * fails a check raises EInvalidGraphic.
 */
#include "vclui/BitmapFormat.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

namespace vcl {

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t BI_ALPHABITFIELDS = 6;

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;

// Marked noreturn, so code after a failed check can rely on the condition that was tested.
[[noreturn]] void Invalid(const std::string& why) { throw EInvalidGraphic("Bitmap image is not valid: " + why); }

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened before its shift; a top byte of 0x80 or more would not fit a signed int
// after moving 24 bits.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// Stores the low 16 bits, low byte first; higher bits of v are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One colour channel described by a bit mask.
struct Channel {
    // A zero mask means the channel is absent: Max stays 0, and both Extract and Pack then give 0.
    uint32_t Mask = 0;
    int Shift = 0;
    uint32_t Max = 0;  // the largest value of the channel's bits

    // For mask 0x07E0 the loop stops at Shift 5 and Max becomes 0x3F. A zero mask has to return
    // first, because the loop would find no set bit to stop at.
    explicit Channel(uint32_t mask = 0) : Mask(mask) {
        if (mask == 0) return;
        while (((mask >> Shift) & 1) == 0) ++Shift;
        Max = mask >> Shift;
    }
    // A run of ones plus one shares no bit with the run: 0x3F + 1 is 0x40, and the AND gives 0.
    // Mask 5 fails, since 6 & 5 is 4. A full 32-bit mask wraps to 0 and passes.
    bool Contiguous() const { return Mask == 0 || ((Max + 1) & Max) == 0; }
    // The number of set bits equals the channel's width only for a contiguous mask, which ReadDib
    // checks before decoding.
    int Bits() const { return std::popcount(Max); }
    // The channel of a stored pixel as 8 bits: narrower channels repeat their bits
    // (5 bits abcde give abcdeabc), so that Pack gives the stored bits back exactly and
    // the full value gives 255; wider channels keep their top 8 bits.
    uint8_t Extract(uint32_t pixel) const {
        if (Max == 0) return 0;
        const uint32_t v = (pixel & Mask) >> Shift;
        const int bits = Bits();
        if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
        uint32_t out = 0;
        int filled = 0;
        // Five bits 10110 become 1011010110 after two rounds; dropping the two surplus low bits
        // gives 10110101, or 181. A one-bit channel gives 0 or 255.
        while (filled < 8) {
            out = (out << bits) | v;
            filled += bits;
        }
        return static_cast<uint8_t>(out >> (filled - 8));
    }
    // Narrow channels keep the top bits without rounding, which is what undoes Extract: 181 >> 3
    // is 22, the five bits 10110 again.
    uint32_t Pack(uint8_t value) const {
        if (Max == 0) return 0;
        const int bits = Bits();
        if (bits <= 8) return (uint32_t{value} >> (8 - bits)) << Shift;
        // Channels wider than 8 bits are scaled with rounding, so 255 gives Max. The product is 64
        // bits wide because 255 times a large Max exceeds 32 bits.
        return static_cast<uint32_t>((uint64_t{value} * Max + 127) / 255) << Shift;
    }
};

// The fields of all header kinds in one form. Values a short header lacks keep their defaults, so
// a core header reads as uncompressed with no masks.
struct Header {
    int64_t Width = 0;
    int64_t Height = 0;  // positive; TopDown says which way the rows run
    bool TopDown = false;
    int Bits = 0;
    uint32_t Compression = BI_RGB;
    uint32_t SizeImage = 0;
    int32_t XPels = 0;
    int32_t YPels = 0;
    uint32_t ClrUsed = 0;
    uint32_t ClrImportant = 0;
    // Set for the 12-byte header, whose colour table has 3-byte entries and which has no field for
    // the number of colours.
    bool Core = false;
    std::array<uint32_t, 4> Masks{};  // red, green, blue, alpha
};

// The bytes of the stream from its position on, read in bounded pieces.
class Source {
public:
    // FSize is computed from FStart, so FStart must stay declared before it: members are
    // initialised in declaration order. A position past the end of the stream counts as no data.
    explicit Source(TStream& s) : FStream(s), FStart(s.Position()), FSize(std::max<int64_t>(0, s.Size() - FStart)) {}
    int64_t Size() const { return FSize; }
    // Taken from the stream itself rather than counted here, so it stays right after reads and
    // seeks alike.
    int64_t Offset() { return FStream.Position() - FStart; }
    void Seek(int64_t offset) { FStream.SetPosition(FStart + offset); }
    void Read(void* buffer, int64_t n, const char* what) {
        if (n < 0 || Offset() + n > FSize) Invalid(std::string(what) + " runs past the end of the data");
        FStream.ReadBuffer(buffer, n);
    }
    // The length is checked before the vector is made, so a huge count in the data cannot cause a
    // huge allocation.
    std::vector<uint8_t> Bytes(int64_t n, const char* what) {
        if (n < 0 || Offset() + n > FSize) Invalid(std::string(what) + " runs past the end of the data");
        std::vector<uint8_t> v(static_cast<size_t>(n));
        if (n > 0) FStream.ReadBuffer(v.data(), n);
        return v;
    }

private:
    TStream& FStream;
    int64_t FStart;
    int64_t FSize;
};

// Leaves the source directly after the header, where the masks or the colour table are expected
// next.
Header ReadHeader(Source& src) {
    uint8_t sizeBytes[4];
    src.Read(sizeBytes, 4, "the bitmap header");
    const uint32_t size = U32(sizeBytes);
    Header h;
    if (size == kCoreHeaderSize) {
        uint8_t b[kCoreHeaderSize - 4];
        src.Read(b, sizeof b, "the bitmap header");
        h.Core = true;
        // Core sizes are unsigned 16-bit values, so such a bitmap has no top-down form. The plane
        // count at b + 4 is passed over.
        h.Width = U16(b);
        h.Height = U16(b + 2);
        h.Bits = U16(b + 6);
        return h;
    }
    // 16 to 64 bytes: the two-fold OS/2 header, whose first fields are the info header's;
    // 40, 52, 56, 108 and 124: the info header and its successors.
    const bool os2 = size >= 16 && size <= 64 && size != kInfoHeaderSize && size != 52 && size != 56;
    if (!os2 && size != kInfoHeaderSize && size != 52 && size != 56 && size != 108 && size != 124)
        Invalid("unknown header size " + std::to_string(size));
    // The 4 size bytes are already read, so every index below is 4 less than the header offset:
    // the bit count at offset 14 is b[10].
    std::vector<uint8_t> b = src.Bytes(size - 4, "the bitmap header");
    // The padding also keeps the fixed indexes below within the vector; a 16-byte header supplies
    // just 12 bytes here.
    b.resize(std::max<size_t>(b.size(), 124), 0);  // fields an OS/2 header leaves out read as 0
    h.Width = static_cast<int32_t>(U32(&b[0]));
    const auto height = static_cast<int32_t>(U32(&b[4]));
    h.Bits = U16(&b[10]);
    h.Compression = U32(&b[12]);
    h.SizeImage = U32(&b[16]);
    h.XPels = static_cast<int32_t>(U32(&b[20]));
    h.YPels = static_cast<int32_t>(U32(&b[24]));
    h.ClrUsed = U32(&b[28]);
    h.ClrImportant = U32(&b[32]);
    // OS/2 gives compression numbers above 2 other meanings than Windows does, so a 3 here must
    // not be taken for BI_BITFIELDS.
    if (os2 && h.Compression != BI_RGB && h.Compression != BI_RLE8 && h.Compression != BI_RLE4)
        Invalid("unsupported OS/2 compression " + std::to_string(h.Compression));
    h.TopDown = height < 0;
    // Widened before the sign changes, because -2^31 has no positive counterpart in 32 bits.
    h.Height = height < 0 ? -int64_t{height} : height;
    // A 52-byte header carries three masks and a 56-byte one adds alpha. The values have an effect
    // only with bit-field compression.
    if (size >= 52) {
        for (int i = 0; i < 3; ++i) h.Masks[i] = U32(&b[36 + 4 * i]);
        if (size >= 56) h.Masks[3] = U32(&b[48]);
    }
    return h;
}

// Runs before the colour table and pixels are read, so later size arithmetic and allocations work
// on bounded dimensions.
void CheckHeader(const Header& h, int64_t maxPixels) {
    if (h.Width <= 0 || h.Height <= 0) Invalid("size " + std::to_string(h.Width) + " x " + std::to_string(h.Height));
    switch (h.Bits) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        default: Invalid("unsupported bit count " + std::to_string(h.Bits));
    }
    if (h.Core && h.Bits != 1 && h.Bits != 4 && h.Bits != 8 && h.Bits != 24)
        Invalid("unsupported bit count " + std::to_string(h.Bits));
    // Ties each run-length scheme to its depth; ReadDib picks nibbles or whole bytes from the
    // compression alone.
    const bool ok =
        (h.Compression == BI_RGB) || (h.Compression == BI_RLE8 && h.Bits == 8) ||
        (h.Compression == BI_RLE4 && h.Bits == 4) ||
        ((h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS) && (h.Bits == 16 || h.Bits == 32));
    if (!ok)
        Invalid("unsupported compression " + std::to_string(h.Compression) + " with " + std::to_string(h.Bits) +
                " bits per pixel");
    // Width and height are at most 2^31 each, so the product does not overflow.
    if (h.Width * h.Height > maxPixels)
        throw EInvalidGraphic("Bitmap image is too large: " + std::to_string(h.Width) + " x " +
                              std::to_string(h.Height) + " pixels");
}

// Ten colours at 4 bits give 16 entries, the last six black. Surplus colours are ignored. The
// entries' flag bytes are not carried over, so WriteDib takes its table from Colors instead.
std::vector<QRgb> PaddedTable(const std::vector<TPaletteEntry>& colors, int bits) {
    std::vector<QRgb> table(size_t{1} << bits, qRgb(0, 0, 0));
    for (size_t i = 0; i < colors.size() && i < table.size(); ++i)
        table[i] = qRgb(colors[i].peRed, colors[i].peGreen, colors[i].peBlue);
    return table;
}

// Decodes RLE8 (nibbles false) or RLE4 (nibbles true) into an Indexed8 image whose rows
// run top-down. Pixels past a row's end are dropped, as is anything past the last row.
void DecodeRle(const std::vector<uint8_t>& data, bool nibbles, bool topDown, QImage& image) {
    const int width = image.width();
    const int height = image.height();
    size_t i = 0;
    int x = 0;
    int y = 0;  // counted from the first stored row
    // Compares against what is left instead of adding to i, which relies on i never passing
    // data.size(); otherwise the unsigned difference would wrap to a huge number.
    auto need = [&](size_t n) {
        if (data.size() - i < n) Invalid("compressed pixel data runs past the end of the data");
    };
    // x advances even when the pixel is dropped, so an overlong literal run is still consumed in
    // full. Reaching the row's end does not start a new row.
    auto put = [&](uint8_t index) {
        if (x < width && y < height) image.scanLine(topDown ? y : height - 1 - y)[x] = index;
        ++x;
    };
    while (y < height) {
        if (i == data.size()) return;  // the end-of-bitmap mark is missing: keep what was decoded
        need(2);
        const uint8_t count = data[i];
        const uint8_t value = data[i + 1];
        i += 2;
        if (count > 0) {
            // In RLE4 the two nibbles alternate: count 5 with value 0x3A gives 3, A, 3, A, 3. An
            // overlong run stops at the row's end, as its two bytes are already consumed.
            for (int k = 0; k < count && x < width; ++k)
                put(nibbles ? static_cast<uint8_t>((k & 1) ? value & 0x0F : value >> 4) : value);
            continue;
        }
        switch (value) {
            case 0:
                x = 0;
                ++y;
                break;       // end of line
            case 1: return;  // end of bitmap
            // The pixels jumped over keep index 0, which ReadDib filled in beforehand. The row
            // moves towards the top in a bottom-up image and towards the bottom in a top-down one.
            case 2:          // move right and up
                need(2);
                x += data[i];
                y += data[i + 1];
                i += 2;
                break;
            default: {  // a literal run, padded to a whole number of 16-bit words
                // Two RLE4 pixels share a byte, so a run of 5 takes 3 bytes and one more of
                // padding, moving i by 4.
                const size_t bytes = nibbles ? (value + 1) / 2 : value;
                need(bytes);
                for (int k = 0; k < value; ++k) {
                    const uint8_t b = data[i + (nibbles ? k / 2 : k)];
                    put(nibbles ? static_cast<uint8_t>((k & 1) ? b & 0x0F : b >> 4) : b);
                }
                i += bytes + (bytes & 1);
                // The padding byte of the last run may be missing. Without this clamp i would pass
                // the end and break the subtraction in need.
                if (i > data.size()) i = data.size();
                break;
            }
        }
    }
}

// Expects data to hold rowBytes for every row and image to come from NewImage for the same header:
// one byte per pixel up to 8 bits, a 32-bit QRgb above that.
void DecodeRows(const Header& h, const std::vector<uint8_t>& data, int64_t rowBytes, QImage& image) {
    const int width = static_cast<int>(h.Width);
    const int height = static_cast<int>(h.Height);
    Channel r, g, b, a;
    if (h.Bits == 16 || h.Bits == 32) {
        const bool fields = h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS;
        if (fields) {
            r = Channel(h.Masks[0]);
            g = Channel(h.Masks[1]);
            b = Channel(h.Masks[2]);
            a = Channel(h.Compression == BI_ALPHABITFIELDS || h.Masks[3] != 0 ? h.Masks[3] : 0);
        } else if (h.Bits == 16) {
            // Uncompressed 16-bit pixels are 5-5-5 and the top bit is ignored. Uncompressed 32-bit
            // pixels leave all masks zero, which selects the plain byte copy below.
            r = Channel(0x7C00);
            g = Channel(0x03E0);
            b = Channel(0x001F);
        }
    }
    for (int row = 0; row < height; ++row) {
        const uint8_t* in = data.data() + rowBytes * row;
        // The last row may lack its padding: decode only the bytes the row needs.
        uchar* out = image.scanLine(h.TopDown ? row : height - 1 - row);
        switch (h.Bits) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 5.
                for (int x = 0; x < width; ++x) out[x] = (in[x >> 3] >> (7 - (x & 7))) & 1;
                break;
            case 4:
                // The even pixel of each pair is in the high nibble.
                for (int x = 0; x < width; ++x) out[x] = (x & 1) ? in[x >> 1] & 0x0F : in[x >> 1] >> 4;
                break;
            case 8: std::memcpy(out, in, static_cast<size_t>(width)); break;
            case 16: {
                auto* px = reinterpret_cast<QRgb*>(out);
                for (int x = 0; x < width; ++x) {
                    const uint32_t v = U16(in + 2 * x);
                    px[x] = qRgb(r.Extract(v), g.Extract(v), b.Extract(v));
                    // A nonzero alpha mask makes FormatOf answer pf32bit, so the image here is
                    // ARGB32 and can hold the value.
                    if (a.Mask != 0) px[x] = qRgba(qRed(px[x]), qGreen(px[x]), qBlue(px[x]), a.Extract(v));
                }
                break;
            }
            case 24: {
                auto* px = reinterpret_cast<QRgb*>(out);
                // Stored order is blue, green, red.
                for (int x = 0; x < width; ++x) px[x] = qRgb(in[3 * x + 2], in[3 * x + 1], in[3 * x]);
                break;
            }
            case 32: {
                auto* px = reinterpret_cast<QRgb*>(out);
                for (int x = 0; x < width; ++x) {
                    const uint32_t v = U32(in + 4 * x);
                    // Without colour masks the fourth byte goes into alpha as it stands, so that
                    // WriteDib can put it back.
                    if (r.Mask == 0 && g.Mask == 0 && b.Mask == 0)
                        px[x] = qRgba(in[4 * x + 2], in[4 * x + 1], in[4 * x], in[4 * x + 3]);
                    else px[x] = qRgba(r.Extract(v), g.Extract(v), b.Extract(v), a.Extract(v));
                }
                break;
            }
        }
    }
}

// Every depth but 16 is settled by the bit count. At 16 bits the masks decide, so a 4-4-4 layout
// (0x0F00, 0x00F0, 0x000F) becomes pf32bit and is later written with 32 bits.
TPixelFormat FormatOf(const Header& h) {
    switch (h.Bits) {
        case 1: return pf1bit;
        case 4: return pf4bit;
        case 8: return pf8bit;
        case 24: return pf24bit;
        case 32: return pf32bit;
        default: break;
    }
    if (h.Compression == BI_RGB) return pf15bit;
    if (h.Masks[0] == 0x7C00 && h.Masks[1] == 0x03E0 && h.Masks[2] == 0x001F && h.Masks[3] == 0) return pf15bit;
    if (h.Masks[0] == 0xF800 && h.Masks[1] == 0x07E0 && h.Masks[2] == 0x001F && h.Masks[3] == 0) return pf16bit;
    // Other 16-bit layouts keep every bit in 32 bits per pixel.
    return pf32bit;
}

// The types chosen here must fit what the decoders write; changing one without the other would
// make rows too short for the pixels stored in them.
QImage NewImage(const Header& h) {
    const auto format = h.Bits <= 8              ? QImage::Format_Indexed8
                        : FormatOf(h) == pf32bit ? QImage::Format_ARGB32
                                                 : QImage::Format_RGB32;
    QImage image(static_cast<int>(h.Width), static_cast<int>(h.Height), format);
    // QImage reports a failed allocation as a null image, not as an exception.
    if (image.isNull())
        throw EInvalidGraphic("Not enough memory for a bitmap of " + std::to_string(h.Width) + " x " +
                              std::to_string(h.Height) + " pixels");
    return image;
}

}  // namespace

int BitsPerPixel(TPixelFormat Format) {
    switch (Format) {
        case pf1bit: return 1;
        case pf4bit: return 4;
        case pf8bit: return 8;
        case pf15bit:
        case pf16bit: return 16;
        case pf32bit: return 32;
        default: return 24;
    }
}

TDibData ReadDib(TStream& Stream, bool FileHeader, int64_t MaxPixels) {
    Source src(Stream);
    TDibData dib;
    // Returns the default TDibData, whose null Pixels marks an empty bitmap.
    if (src.Size() == 0) return dib;

    int64_t offBits = 0;
    int64_t fileSize = 0;
    if (FileHeader) {
        uint8_t fh[kFileHeaderSize];
        src.Read(fh, kFileHeaderSize, "the file header");
        if (fh[0] != 'B' || fh[1] != 'M') Invalid("no bitmap signature");
        // Neither value is trusted yet: offBits and fileSize are compared with the real positions
        // before they are used for seeking.
        fileSize = U32(fh + 2);
        offBits = U32(fh + 10);
    }
    Header h = ReadHeader(src);
    CheckHeader(h, MaxPixels);

    const bool fields = h.Compression == BI_BITFIELDS || h.Compression == BI_ALPHABITFIELDS;
    // An offset of 40 without the file header (54 with it) means the header held no masks. Longer
    // headers have already filled them in. BI_ALPHABITFIELDS adds a fourth mask here.
    if (fields && src.Offset() - (FileHeader ? kFileHeaderSize : 0) == kInfoHeaderSize) {
        // The masks follow a 40-byte header.
        const int n = h.Compression == BI_ALPHABITFIELDS ? 4 : 3;
        uint8_t m[16];
        src.Read(m, 4 * n, "the colour masks");
        for (int i = 0; i < n; ++i) h.Masks[i] = U32(m + 4 * i);
    }

    // Done after both sources of masks, so that Extract can depend on contiguous bits.
    if (fields)
        for (uint32_t mask : h.Masks)
            if (!Channel(mask).Contiguous()) Invalid("colour masks are not contiguous");

    // The colour table: at most one entry per index for the indexed depths; the optional
    // table of the deeper ones is skipped.
    const int entrySize = h.Core ? 3 : 4;
    const int64_t maxEntries = h.Bits <= 8 ? (int64_t{1} << h.Bits) : 0;
    // A count of 0 means a full table: 16 entries at 4 bits. For deeper formats the count is taken
    // literally, and the entries are read only to get past them.
    int64_t entries = h.Bits <= 8 ? (h.ClrUsed != 0 && !h.Core ? h.ClrUsed : maxEntries) : h.ClrUsed;
    if (h.Bits <= 8 && entries > 256) Invalid("colour table of " + std::to_string(entries) + " entries");
    if (entries * entrySize > src.Size() - src.Offset()) Invalid("the colour table runs past the end of the data");
    const std::vector<uint8_t> table = src.Bytes(entries * entrySize, "the colour table");
    if (h.Bits <= 8) {
        // A 1-bit image that claims 200 entries has all 200 read, so the position stays right, but
        // keeps 2.
        const int64_t kept = std::min(entries, maxEntries);
        for (int64_t i = 0; i < kept; ++i) {
            // Entries are stored blue, green, red and, outside core headers, a fourth byte that is
            // kept as the flags.
            const uint8_t* e = &table[static_cast<size_t>(i * entrySize)];
            dib.Colors.push_back(TPaletteEntry{e[2], e[1], e[0], h.Core ? uint8_t{0} : e[3]});
        }
    }

    // Pixel data starts where the file header says, unless that points into the headers
    // or past the end (then it follows the colour table).
    if (FileHeader && offBits >= src.Offset() && offBits <= src.Size()) src.Seek(offBits);
    const int64_t pixelStart = src.Offset();
    const int64_t left = src.Size() - pixelStart;

    int64_t consumed = 0;
    if (h.Compression == BI_RLE8 || h.Compression == BI_RLE4) {
        // A stated size of 0, or one larger than the data left, falls back to everything that is
        // left.
        const int64_t n = h.SizeImage != 0 && h.SizeImage <= left ? int64_t{h.SizeImage} : left;
        const std::vector<uint8_t> data = src.Bytes(n, "the pixel data");
        QImage image = NewImage(h);
        // Compressed data may skip pixels or stop early; those positions would otherwise hold
        // uninitialised memory.
        image.fill(0);
        DecodeRle(data, h.Compression == BI_RLE4, h.TopDown, image);
        dib.Pixels = std::move(image);
        consumed = n;
    } else {
        // Rows fill whole 32-bit words: 5 pixels of 24 bits need 15 bytes and take 16. The last
        // row may omit its padding, so two such rows need 31 bytes, not 32.
        const int64_t rowBytes = ((h.Width * h.Bits + 31) / 32) * 4;
        const int64_t lastRow = (h.Width * h.Bits + 7) / 8;
        const int64_t needed = rowBytes * (h.Height - 1) + lastRow;
        // Checked before anything is allocated for the image.
        if (needed > left) Invalid("the pixel data runs past the end of the data");
        std::vector<uint8_t> data = src.Bytes(needed, "the pixel data");
        QImage image = NewImage(h);
        // Zeros stand in for the last row's padding, giving DecodeRows full rows throughout.
        data.resize(static_cast<size_t>(rowBytes * h.Height), 0);
        DecodeRows(h, data, rowBytes, image);
        dib.Pixels = std::move(image);
        // Counts the final padding when the stream has it, so that the position ends up after it.
        consumed = std::min(rowBytes * h.Height, left);
    }
    if (h.Bits <= 8) {
        const auto padded = PaddedTable(dib.Colors, h.Bits);
        dib.Pixels.setColorTable(QList<QRgb>(padded.begin(), padded.end()));
    }

    dib.PixelFormat = FormatOf(h);
    dib.XPelsPerMeter = h.XPels;
    dib.YPelsPerMeter = h.YPels;
    dib.ClrImportant = h.ClrImportant;
    dib.ClrUsedGiven = h.ClrUsed != 0;
    // A core header has no such field; counting it as given makes WriteDib store the real size.
    dib.SizeImageGiven = h.SizeImage != 0 || h.Core;
    // Leave the stream after the bitmap: at the end the file header gives, when it is
    // plausible, else after the pixel data.
    const int64_t end = pixelStart + consumed;
    // With pixels ending at 96 and a stated file size of 100 the 4 trailing bytes are skipped. A
    // stated size below the end of the pixels, or beyond the stream, is ignored.
    src.Seek(FileHeader && fileSize >= end && fileSize <= src.Size() ? fileSize : end);
    return dib;
}

// Pixels must match PixelFormat, because rows are read as one index byte per pixel for indexed
// formats and as QRgb values for the others.
void WriteDib(TStream& Stream, const TDibData& Dib, bool FileHeader) {
    const QImage& image = Dib.Pixels;
    if (image.isNull() || image.width() == 0 || image.height() == 0) return;
    const TPixelFormat format = Dib.PixelFormat;
    const int bits = BitsPerPixel(format);
    const int width = image.width();
    const int height = image.height();
    const bool indexed = IsIndexed(format);
    // Only 5-6-5 needs masks: 16-bit data without them is read as 5-5-5.
    const bool masks = format == pf16bit;
    const int64_t rowBytes = ((int64_t{width} * bits + 31) / 32) * 4;
    const int64_t colorCount = indexed ? static_cast<int64_t>(Dib.Colors.size()) : 0;
    const int64_t headers = (FileHeader ? kFileHeaderSize : 0) + kInfoHeaderSize + (masks ? 12 : 0) + 4 * colorCount;
    const int64_t imageSize = rowBytes * height;
    // Checked before the first write, so an oversized bitmap leaves the stream untouched.
    if (headers - (FileHeader ? kFileHeaderSize : 0) + imageSize > INT32_MAX)
        throw EInvalidGraphicOperation("Bitmap is too large to store");

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(headers));
    if (FileHeader) {
        out.push_back('B');
        out.push_back('M');
        Put32(out, static_cast<uint32_t>(headers + imageSize));
        Put32(out, 0);
        Put32(out, static_cast<uint32_t>(headers));
    }
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<uint32_t>(width));
    // A positive height announces bottom-up rows, which the loop below produces by starting with
    // the last line.
    Put32(out, static_cast<uint32_t>(height));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, masks ? BI_BITFIELDS : BI_RGB);
    Put32(out, Dib.SizeImageGiven || masks ? static_cast<uint32_t>(imageSize) : 0);
    Put32(out, static_cast<uint32_t>(Dib.XPelsPerMeter));
    Put32(out, static_cast<uint32_t>(Dib.YPelsPerMeter));
    // Ten colours at 4 bits store 10. A full table of 16 stores 0, unless the source had given its
    // count.
    Put32(out,
          indexed && (Dib.ClrUsedGiven || colorCount != (int64_t{1} << bits)) ? static_cast<uint32_t>(colorCount) : 0);
    Put32(out, indexed && Dib.ClrImportant <= colorCount ? Dib.ClrImportant : 0);
    if (masks) {
        Put32(out, 0xF800);
        Put32(out, 0x07E0);
        Put32(out, 0x001F);
    }
    for (int64_t i = 0; i < colorCount; ++i) {
        const TPaletteEntry& e = Dib.Colors[static_cast<size_t>(i)];
        out.push_back(e.peBlue);
        out.push_back(e.peGreen);
        out.push_back(e.peRed);
        out.push_back(e.peFlags);
    }
    Stream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));

    const Channel r5(0x7C00), g5(0x03E0), r6(0xF800), g6(0x07E0), b5(0x001F);
    // Limits an index to its depth, 0x0F for 4 bits. The min keeps the shift small for the deeper
    // formats, which do not use the mask.
    const uint8_t indexMask = static_cast<uint8_t>((1u << std::min(bits, 8)) - 1);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    for (int y = height - 1; y >= 0; --y) {
        // The 1- and 4-bit cases OR their pixels in, so the previous row must be cleared; this
        // also makes the padding zero.
        std::fill(row.begin(), row.end(), 0);
        const uchar* in = image.constScanLine(y);
        const auto* px = reinterpret_cast<const QRgb*>(in);
        for (int x = 0; x < width; ++x) {
            switch (bits) {
                case 1: row[x >> 3] |= static_cast<uint8_t>((in[x] & 1) << (7 - (x & 7))); break;
                case 4: row[x >> 1] |= static_cast<uint8_t>((in[x] & indexMask) << ((x & 1) ? 0 : 4)); break;
                case 8: row[x] = in[x]; break;
                case 16: {
                    const QRgb c = px[x];
                    // White becomes 0xFFFF with masks and 0x7FFF without.
                    const uint32_t v =
                        masks ? r6.Pack(static_cast<uint8_t>(qRed(c))) | g6.Pack(static_cast<uint8_t>(qGreen(c))) |
                                    b5.Pack(static_cast<uint8_t>(qBlue(c)))
                              : r5.Pack(static_cast<uint8_t>(qRed(c))) | g5.Pack(static_cast<uint8_t>(qGreen(c))) |
                                    b5.Pack(static_cast<uint8_t>(qBlue(c)));
                    row[2 * x] = static_cast<uint8_t>(v);
                    row[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                    break;
                }
                case 24:
                    row[3 * x] = static_cast<uint8_t>(qBlue(px[x]));
                    row[3 * x + 1] = static_cast<uint8_t>(qGreen(px[x]));
                    row[3 * x + 2] = static_cast<uint8_t>(qRed(px[x]));
                    break;
                case 32:
                    row[4 * x] = static_cast<uint8_t>(qBlue(px[x]));
                    row[4 * x + 1] = static_cast<uint8_t>(qGreen(px[x]));
                    row[4 * x + 2] = static_cast<uint8_t>(qRed(px[x]));
                    // Alpha goes out unchanged, which returns the fourth byte read from an
                    // uncompressed 32-bit image.
                    row[4 * x + 3] = static_cast<uint8_t>(qAlpha(px[x]));
                    break;
            }
        }
        Stream.WriteBuffer(row.data(), rowBytes);
    }
}

}  // namespace vcl
