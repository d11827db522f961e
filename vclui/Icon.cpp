/*
 * Reads an icon file, keeps its bytes for saving and decodes one image for drawing. LoadFromStream
 * checks the directory, copies the file into memory, picks an image and decodes it either as PNG
 * or through DecodeBitmapImage, which merges colours and mask into one ARGB image. The raw bytes
 * and the decoded image always change together, followed by Changed.
 */
#include "vclui/Icon.h"

#include <QPainter>

#include "vcl/Properties.h"
#include "vclui/Bitmap.h"
#include "vclui/BitmapFormat.h"
#include "vclui/Canvas.h"
#include "vclui/QtConvert_p.h"

namespace vcl {

namespace {

[[noreturn]] void Invalid(const std::string& why) { throw EInvalidGraphic("Icon image is not valid: " + why); }

// Both readers assemble little-endian values byte by byte, so neither the alignment of p nor the
// machine's byte order matters.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// One image of an icon: a bitmap whose height counts the colour rows and the mask rows,
// the mask (1 bit per pixel, set for transparent) following the colours.
QImage DecodeBitmapImage(const uint8_t* data, uint32_t size) {
    // The smallest header accepted is 40 bytes, which also makes the height field at offset 8
    // readable.
    if (size < 40) Invalid("image header cut short");
    std::string copy(reinterpret_cast<const char*>(data), size);
    const auto height = static_cast<int32_t>(U32(data + 8));
    if (height <= 0 || height % 2 != 0) Invalid("image height " + std::to_string(height));
    const int32_t rows = height / 2;
    // The halved height is patched into the copy so that ReadDib takes the colour rows only. A 32
    // by 32 image stores 64 here and is read as 32.
    for (int i = 0; i < 4; ++i) copy[8 + i] = static_cast<char>((static_cast<uint32_t>(rows) >> (8 * i)) & 0xFF);
    TMemoryStream stream;
    stream.WriteBuffer(copy.data(), static_cast<int64_t>(copy.size()));
    stream.SetPosition(0);
    TDibData dib = ReadDib(stream, false, TBitmap::MaxPixels);
    // ARGB32 gives one QRgb per pixel, which the scan line casts below depend on.
    QImage image = dib.Pixels.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    // 32-bit images carry their own transparency, unless every pixel has alpha 0.
    bool anyAlpha = false;
    if (dib.PixelFormat == pf32bit)
        for (int y = 0; y < h && !anyAlpha; ++y)
            for (int x = 0; x < w && !anyAlpha; ++x) anyAlpha = qAlpha(image.pixel(x, y)) != 0;
    // Pixels must be opaque before the mask is applied, because the mask only ever clears pixels.
    if (!anyAlpha)
        for (int y = 0; y < h; ++y) {
            auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < w; ++x) px[x] |= 0xFF000000u;
        }
    // The mask is optional in practice: an image without one is opaque.
    const int64_t maskRow = ((int64_t{w} + 31) / 32) * 4;
    // The stream was filled from copy, so the position ReadDib stopped at is also the mask's
    // offset in copy.
    const int64_t at = stream.Position();
    if (stream.Size() - at >= maskRow * h) {
        const auto* mask = reinterpret_cast<const uint8_t*>(copy.data()) + at;
        for (int r = 0; r < h; ++r) {
            // Mask rows run bottom-up, so row 0 belongs to the last line of the image.
            auto* px = reinterpret_cast<QRgb*>(image.scanLine(h - 1 - r));
            const uint8_t* m = mask + maskRow * r;
            for (int x = 0; x < w; ++x)
                if ((m[x >> 3] >> (7 - (x & 7))) & 1) px[x] = 0;
        }
    }
    return image;
}

}  // namespace

const TClassInfo& TIcon::StaticClassInfo() {
    static const TClassInfo info("TIcon", &TGraphic::StaticClassInfo(), {});
    return info;
}

void TIcon::Assign(const TPersistent& Source) {
    const auto* icon = dynamic_cast<const TIcon*>(&Source);
    if (icon == nullptr) {
        TGraphic::Assign(Source);
        return;
    }
    // Assigning an icon to itself raises no change.
    if (icon == this) return;
    FData = icon->FData;
    FImage = icon->FImage;
    Changed();
}

void TIcon::SetWidth(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(int) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

void TIcon::LoadFromStream(TStream& Stream) {
    const int64_t start = Stream.Position();
    const int64_t available = std::max<int64_t>(0, Stream.Size() - start);
    uint8_t dir[6];
    if (available < 6) Invalid("directory cut short");
    Stream.ReadBuffer(dir, 6);
    if (U16(dir) != 0 || (U16(dir + 2) != 1 && U16(dir + 2) != 2)) Invalid("no icon signature");
    const int count = U16(dir + 4);
    if (count == 0) Invalid("no images");
    // Checked before the directory is allocated and read, so a false count is reported as damaged
    // data.
    if (6 + int64_t{count} * 16 > available) Invalid("directory runs past the end of the data");
    std::string entries(static_cast<size_t>(count) * 16, '\0');
    Stream.ReadBuffer(entries.data(), static_cast<int64_t>(entries.size()));
    int64_t end = 6 + int64_t{count} * 16;
    for (int i = 0; i < count; ++i) {
        const auto* e = reinterpret_cast<const uint8_t*>(entries.data()) + 16 * i;
        // Offsets count from the start of the icon, not of the stream. The sum is made in 64 bits,
        // as two 32-bit fields could wrap.
        const int64_t last = int64_t{U32(e + 12)} + U32(e + 8);
        if (U32(e + 12) < 6 + uint32_t(count) * 16 || last > available) Invalid("image runs past the end of the data");
        // The icon ends where its furthest image ends. With one image of 744 bytes at offset 22,
        // end is 766, and later stream data stays unread.
        end = std::max(end, last);
    }
    std::string data(static_cast<size_t>(end), '\0');
    Stream.SetPosition(start);
    Stream.ReadBuffer(data.data(), end);

    // The largest image, the deepest of equal sizes.
    int best = -1;
    int64_t bestArea = -1;
    int bestBits = -1;
    for (int i = 0; i < count; ++i) {
        const auto* e = reinterpret_cast<const uint8_t*>(data.data()) + 6 + 16 * i;
        // A size byte of 0 stands for 256, so such an image has area 65536 and beats a 48 by 48
        // one with 2304. On a complete tie the earlier entry stays.
        const int64_t area = int64_t{e[0] == 0 ? 256 : e[0]} * (e[1] == 0 ? 256 : e[1]);
        const int bits = U16(e + 6);
        if (area > bestArea || (area == bestArea && bits > bestBits)) {
            best = i;
            bestArea = area;
            bestBits = bits;
        }
    }
    const auto* e = reinterpret_cast<const uint8_t*>(data.data()) + 6 + 16 * best;
    const uint32_t size = U32(e + 8);
    const auto* image = reinterpret_cast<const uint8_t*>(data.data()) + U32(e + 12);
    QImage decoded;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The image's own first bytes decide its format; the size test keeps the comparison inside the
    // image.
    if (size >= 8 && std::equal(kPng, kPng + 8, image)) {
        decoded = QImage::fromData(image, static_cast<int>(size), "PNG");
        if (decoded.isNull()) Invalid("PNG image cannot be read");
        decoded = decoded.convertToFormat(QImage::Format_ARGB32);
    } else {
        decoded = DecodeBitmapImage(image, size);
    }
    // Members are replaced only once decoding has succeeded, so damaged data leaves the previous
    // icon in place.
    FData = std::move(data);
    FImage = std::move(decoded);
    Changed();
}

void TIcon::SaveToStream(TStream& Stream) const {
    // An icon that was never loaded writes nothing.
    if (!FData.empty()) Stream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void TIcon::Draw(TCanvas& Canvas, const TRect& Rect) const { Canvas.Painter().drawImage(ToQRect(Rect), FImage); }

}  // namespace vcl
