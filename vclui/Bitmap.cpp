/*
 * Holds a bitmap as a TDibData, lets a canvas draw on it, and converts it between pixel formats,
 * streams and QImage. Indexed formats keep one index byte per pixel, so drawing goes to an RGB
 * copy, FDrawImage, which FinishDrawing later folds back into indexes; other formats are drawn on
 * directly. Code that reads or replaces the pixels calls FinishDrawing first. The editing and
 * loading methods build a separate TDibData and hand it to SetDib, which installs it, drops the
 * cached table palette and reports the change.
 */
#include "vclui/Bitmap.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <QPainter>

#include "vcl/Properties.h"
#include "vcl/ResourceStream.h"
#include "vclui/QtConvert_p.h"

namespace vcl {

// Shared by all bitmaps and handed to ReadDib by both load methods.
int64_t TBitmap::MaxPixels = kDefaultMaxBitmapPixels;

namespace {

// The sixteen colours of the standard display palette, in its order.
const std::vector<TPaletteEntry>& StandardColors16() {
    static const std::vector<TPaletteEntry> colors = {
        {0, 0, 0, 0},     {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},  {0, 0, 128, 0}, {128, 0, 128, 0},
        {0, 128, 128, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},    {0, 255, 0, 0}, {255, 255, 0, 0},
        {0, 0, 255, 0},   {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};
    return colors;
}

// The palette a true-colour image is reduced to when it has more colours than the
// format holds: black and white; the sixteen standard colours; or those followed by a
// 6 x 6 x 6 colour cube and a ramp of greys.
std::vector<TPaletteEntry> StandardColors(int bits) {
    if (bits == 1) return {{0, 0, 0, 0}, {255, 255, 255, 0}};
    std::vector<TPaletteEntry> colors = StandardColors16();
    if (bits == 4) return colors;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                colors.push_back(
                    {static_cast<uint8_t>(r * 51), static_cast<uint8_t>(g * 51), static_cast<uint8_t>(b * 51), 0});
    // The 16 standard colours and the 216 of the cube make 232, so this adds 24 greys, from 10
    // (255 / 25) up to 244. Black and white are left out of the ramp because the table already
    // holds them.
    for (int i = 1; colors.size() < 256; ++i) {
        const auto v = static_cast<uint8_t>(i * 255 / 25);
        colors.push_back({v, v, v, 0});
    }
    return colors;
}

QRgb ToRgb(const TPaletteEntry& e) { return qRgb(e.peRed, e.peGreen, e.peBlue); }

// Gives the table a full 2^bits entries, so that an index beyond the given colours shows black.
// Three colours at 4 bits give 16 entries, 13 of them black; colours past the limit are dropped.
QList<QRgb> PaddedTable(const std::vector<TPaletteEntry>& colors, int bits) {
    QList<QRgb> table(qsizetype{1} << bits, qRgb(0, 0, 0));
    for (size_t i = 0; i < colors.size() && i < static_cast<size_t>(table.size()); ++i)
        table[static_cast<qsizetype>(i)] = ToRgb(colors[i]);
    return table;
}

// Finds the nearest colour of a table, remembering the answers.
class NearestColor {
public:
    explicit NearestColor(std::vector<TPaletteEntry> colors) : FColors(std::move(colors)) {}
    uint8_t operator()(QRgb c) {
        // The top byte is forced so that pixels differing only there share one cache entry.
        c |= 0xFF000000u;
        const auto found = FCache.find(c);
        if (found != FCache.end()) return found->second;
        int best = 0;
        int bestDistance = INT32_MAX;
        for (size_t i = 0; i < FColors.size(); ++i) {
            const int dr = qRed(c) - FColors[i].peRed;
            const int dg = qGreen(c) - FColors[i].peGreen;
            const int db = qBlue(c) - FColors[i].peBlue;
            const int d = dr * dr + dg * dg + db * db;
            // The strict comparison lets the lowest index win a tie, so of two equal table entries
            // the first is chosen. An empty table gives index 0. Results are stored in a byte, so
            // the table may hold at most 256 colours.
            if (d < bestDistance) {
                bestDistance = d;
                best = static_cast<int>(i);
                if (d == 0) break;
            }
        }
        return FCache[c] = static_cast<uint8_t>(best);
    }

private:
    std::vector<TPaletteEntry> FColors;
    std::unordered_map<QRgb, uint8_t> FCache;
};

// Copies an image as opaque RGB32: the fourth byte of 32-bit bitmaps is not transparency.
QImage Opaque(const QImage& image) {
    // Rows are read as four-byte pixels, so the source must already be in a 32-bit format.
    QImage out(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x) o[x] = in[x] | 0xFF000000u;
    }
    return out;
}

// All indexed formats, 1 and 4 bits included, are kept in memory at a byte per pixel. Only pf32bit
// uses ARGB32, which preserves the fourth byte as stored.
QImage::Format StorageFormat(TPixelFormat format) {
    if (IsIndexed(format)) return QImage::Format_Indexed8;
    return format == pf32bit ? QImage::Format_ARGB32 : QImage::Format_RGB32;
}

// Reduces each channel to what 5 (or, for green in 565, 6) bits keep, as a reload gives
// it back: the stored bits, repeated to fill 8.
void Quantize16(QImage& image, bool green6) {
    auto q = [](int v, int bits) {
        const int stored = v >> (8 - bits);
        // With 5 bits, 200 is stored as 25 and returns as 200 | 6 = 206; with 6 bits it is stored
        // as 50 and returns as 203. Repeating the top bits keeps 255 at 255.
        return ((stored << (8 - bits)) | (stored >> (2 * bits - 8))) & 0xFF;
    };
    for (int y = 0; y < image.height(); ++y) {
        auto* px = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            px[x] = qRgb(q(qRed(px[x]), 5), q(qGreen(px[x]), green6 ? 6 : 5), q(qBlue(px[x]), 5));
    }
}

}  // namespace

// The bitmap's canvas attaches the bitmap's pixels when drawing starts.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap& owner) : FOwner(owner) {}

protected:
    void CreateHandle() override { BeginDraw(FOwner.DrawingImage()); }

private:
    TBitmap& FOwner;
    friend class TBitmap;
};

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
    // The canvas may still be painting on an image this object owns, so drawing ends before the
    // members are destroyed.
    if (FCanvas) FCanvas->EndDraw();
}

// Creates the canvas on first use; the bitmap owns it, and the pointer is valid only as long as
// the bitmap. The change handler captures this for the same lifetime.
TCanvas* TBitmap::Canvas() {
    if (!FCanvas) {
        FCanvas = std::make_unique<TBitmapCanvas>(*this);
        FCanvas->OnChange = [this](TObject*) { CanvasChanged(); };
    }
    return FCanvas.get();
}

// Picks the image the canvas paints on, which must stay in place until FinishDrawing ends the
// drawing.
QImage* TBitmap::DrawingImage() {
    if (Empty()) {
        // Drawing on an empty bitmap changes nothing, as on a bitmap of no pixels.
        FDrawImage = QImage(1, 1, QImage::Format_RGB32);
        return &FDrawImage;
    }
    if (IsIndexed(FDib.PixelFormat)) {
        // QPainter cannot paint on an Indexed8 image, so drawing uses an RGB copy. A copy that
        // already exists is kept, since it may hold drawing not yet folded back.
        if (FDrawImage.isNull()) FDrawImage = FDib.Pixels.convertToFormat(QImage::Format_RGB32);
        return &FDrawImage;
    }
    FDib.Pixels.bits();  // a private copy before drawing on it
    return &FDib.Pixels;
}

void TBitmap::CanvasChanged() {
    FTablePalette.reset();
    Changed();
}

// Ends any drawing in progress and, for indexed formats, writes the result back as indexes. It is
// const because readers such as Dib and ToImage need it, yet it does update the pixels.
void TBitmap::FinishDrawing() const {
    if (FCanvas && FCanvas->HandleAllocated()) FCanvas->EndDraw();
    // Formats that are not indexed were painted in place, so nothing is left to fold back.
    if (FDrawImage.isNull()) return;
    if (!Empty() && IsIndexed(FDib.PixelFormat)) {
        // Pixels that still show their own colour keep their index, so that colours the
        // table holds twice stay apart; drawn pixels take the nearest colour.
        const QList<QRgb> table = FDib.Pixels.colorTable();
        NearestColor nearest(FDib.Colors.empty() ? StandardColors(BitsPerPixel(FDib.PixelFormat)) : FDib.Colors);
        for (int y = 0; y < FDib.Pixels.height(); ++y) {
            uchar* idx = FDib.Pixels.scanLine(y);
            const auto* drawn = reinterpret_cast<const QRgb*>(FDrawImage.constScanLine(y));
            for (int x = 0; x < FDib.Pixels.width(); ++x)
                if ((drawn[x] | 0xFF000000u) != (table[idx[x]] | 0xFF000000u)) idx[x] = nearest(drawn[x]);
        }
    }
    // Clearing the copy makes repeated calls return early and makes the next drawing start from
    // the updated indexes. It also discards the 1 x 1 scratch image of an empty bitmap.
    FDrawImage = QImage();
}

void TBitmap::SetDib(TDibData Dib) {
    // Must come before the replacement: the canvas may be attached to the old pixels, and a
    // leftover FDrawImage would later be merged into the new ones.
    FinishDrawing();
    FDib = std::move(Dib);
    FTablePalette.reset();
    Changed();
}

const QImage& TBitmap::StoredPixels() const {
    FinishDrawing();
    return FDib.Pixels;
}

const TDibData& TBitmap::Dib() const {
    FinishDrawing();
    return FDib;
}

const TClassInfo& TBitmap::StaticClassInfo() {
    static const TClassInfo info("TBitmap", &TGraphic::StaticClassInfo(), {});
    return info;
}

void TBitmap::Assign(const TPersistent& Source) {
    if (&Source == this) return;
    const auto* bitmap = dynamic_cast<const TBitmap*>(&Source);
    if (bitmap == nullptr) {
        TGraphic::Assign(Source);
        return;
    }
    // The palette fields are set first, so the change reported by SetDib already covers them.
    FPalette = bitmap->FPalette;
    FIgnorePalette = bitmap->FIgnorePalette;
    SetDib(bitmap->Dib());
}

// Keeps the top-left part that fits both sizes and clears the rest. Negative sizes count as 0, and
// a zero width or height drops the pixels while the format and colour table stay.
void TBitmap::SetSize(int NewWidth, int NewHeight) {
    NewWidth = std::max(0, NewWidth);
    NewHeight = std::max(0, NewHeight);
    if (NewWidth == Width() && NewHeight == Height()) return;
    // The copy below must include what has been drawn so far; copying first would lose it.
    FinishDrawing();
    TDibData dib = FDib;
    if (NewWidth == 0 || NewHeight == 0) {
        dib.Pixels = QImage();
    } else {
        const int bits = BitsPerPixel(dib.PixelFormat);
        if (IsIndexed(dib.PixelFormat) && dib.Colors.empty()) dib.Colors = StandardColors(bits);
        QImage image(NewWidth, NewHeight, StorageFormat(dib.PixelFormat));
        // QImage reports a failed allocation as a null image. Throwing here, before SetDib, leaves
        // the bitmap at its old size.
        if (image.isNull()) throw EInvalidGraphicOperation("Not enough memory for the bitmap");
        if (IsIndexed(dib.PixelFormat)) image.setColorTable(PaddedTable(dib.Colors, bits));
        // New area gets index 0 in indexed formats, all-zero pixels in pf32bit, and black with the
        // top byte set in the others, as RGB32 expects.
        image.fill(dib.PixelFormat == pf32bit ? 0u : IsIndexed(dib.PixelFormat) ? 0u : 0xFF000000u);
        if (!FDib.Pixels.isNull()) {
            const int w = std::min(NewWidth, Width());
            const int h = std::min(NewHeight, Height());
            // Counts only the pixels both rows share, without row padding: 10 true-colour pixels
            // are 40 bytes, 10 indexed ones are 10. The raw copy relies on old and new image
            // having the same layout.
            const int bytes = IsIndexed(dib.PixelFormat) ? w : 4 * w;
            for (int y = 0; y < h; ++y)
                std::memcpy(image.scanLine(y), FDib.Pixels.constScanLine(y), static_cast<size_t>(bytes));
        }
        dib.Pixels = std::move(image);
    }
    SetDib(std::move(dib));
}

// Converts the pixels to another format. Going to an indexed format tries three ways in turn: keep
// the present table, take the exact colours in use, or fall back to the standard palette with
// nearest matches.
void TBitmap::SetPixelFormat(TPixelFormat Value) {
    if (Value == FDib.PixelFormat) return;
    FinishDrawing();
    TDibData dib = FDib;
    dib.PixelFormat = Value;
    const int bits = BitsPerPixel(Value);
    if (IsIndexed(Value)) {
        dib.ClrUsedGiven = false;
        dib.ClrImportant = 0;
        const size_t room = size_t{1} << bits;
        if (IsIndexed(FDib.PixelFormat) && FDib.Colors.size() <= room) {
            // The table fits: indexes stay as they are.
            if (!dib.Pixels.isNull()) dib.Pixels.setColorTable(PaddedTable(dib.Colors, bits));
        } else if (dib.Pixels.isNull()) {
            dib.Colors = StandardColors(bits);
        } else {
            const QImage rgb = ToImage();
            std::vector<TPaletteEntry> used;
            std::unordered_map<QRgb, uint8_t> seen;
            // Collects distinct colours in order of appearance and stops at one more than fits, so
            // for pf4bit a count of 17 means too many. Only the keys of seen matter; its stored
            // values are not read.
            for (int y = 0; y < rgb.height() && used.size() <= room; ++y) {
                const auto* px = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                for (int x = 0; x < rgb.width() && used.size() <= room; ++x)
                    if (seen.emplace(px[x], static_cast<uint8_t>(used.size())).second)
                        used.push_back({static_cast<uint8_t>(qRed(px[x])), static_cast<uint8_t>(qGreen(px[x])),
                                        static_cast<uint8_t>(qBlue(px[x])), 0});
            }
            dib.Colors = used.size() <= room ? used : StandardColors(bits);
            // When the colours in use fit, every pixel finds its exact entry; otherwise this does
            // the reduction.
            NearestColor nearest(dib.Colors);
            QImage image(rgb.size(), QImage::Format_Indexed8);
            image.setColorTable(PaddedTable(dib.Colors, bits));
            for (int y = 0; y < rgb.height(); ++y) {
                const auto* px = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                uchar* out = image.scanLine(y);
                for (int x = 0; x < rgb.width(); ++x) out[x] = nearest(px[x]);
            }
            dib.Pixels = std::move(image);
        }
    } else {
        dib.Colors.clear();
        dib.ClrUsedGiven = false;
        dib.ClrImportant = 0;
        if (!dib.Pixels.isNull()) {
            // Pixels are taken raw from pf32bit, because Opaque below sets their fourth byte;
            // other formats go through ToImage.
            QImage rgb = FDib.PixelFormat == pf32bit ? FDib.Pixels.copy() : ToImage();
            if (Value == pf32bit) {
                if (FDib.PixelFormat != pf32bit) {
                    // The fourth byte of converted pixels is 0, as the display writes it.
                    rgb = rgb.convertToFormat(QImage::Format_ARGB32);
                    for (int y = 0; y < rgb.height(); ++y) {
                        auto* px = reinterpret_cast<QRgb*>(rgb.scanLine(y));
                        for (int x = 0; x < rgb.width(); ++x) px[x] &= 0x00FFFFFFu;
                    }
                }
            } else {
                rgb = Opaque(rgb);
                if (Value == pf15bit || Value == pf16bit) Quantize16(rgb, Value == pf16bit);
            }
            dib.Pixels = std::move(rgb);
        }
    }
    FPalette.reset();
    SetDib(std::move(dib));
}

// Returns null while the palette is ignored, and the separately stored palette for formats that
// are not indexed. For indexed formats the palette is built from the colour table on first request
// and cached until SetDib or a canvas change clears it.
HPALETTE TBitmap::Palette() const {
    if (FIgnorePalette) return nullptr;
    if (!IsIndexed(FDib.PixelFormat)) return FPalette;
    if (!FTablePalette && !FDib.Colors.empty()) FTablePalette = CreatePalette(FDib.Colors);
    return FTablePalette;
}

// On an indexed bitmap this replaces the colour table but not the indexes, so the picture changes
// colour. A null palette is then ignored, whereas other formats simply store whatever is given.
void TBitmap::SetPalette(HPALETTE Value) {
    if (!IsIndexed(FDib.PixelFormat)) {
        FPalette = std::move(Value);
        Changed();
        return;
    }
    if (!Value) return;
    // Pending drawing is matched against the old table before the colours are exchanged.
    FinishDrawing();
    TDibData dib = FDib;
    const int bits = BitsPerPixel(dib.PixelFormat);
    // Takes no more entries than the format can index: a 256-entry palette on pf4bit gives its
    // first 16.
    dib.Colors.assign(Value->Entries.begin(), Value->Entries.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                           Value->Entries.size(), size_t{1} << bits)));
    dib.ClrImportant = 0;
    if (!dib.Pixels.isNull()) dib.Pixels.setColorTable(PaddedTable(dib.Colors, bits));
    SetDib(std::move(dib));
}

void TBitmap::SetIgnorePalette(bool Value) {
    if (Value == FIgnorePalette) return;
    FIgnorePalette = Value;
    Changed();
}

void TBitmap::LoadFromStream(TStream& Stream) {
    // Reading into a local first means that an exception from ReadDib leaves the current picture
    // and palette as they were.
    TDibData dib = ReadDib(Stream, true, MaxPixels);
    FPalette.reset();
    SetDib(std::move(dib));
}

void TBitmap::SaveToStream(TStream& Stream) const { WriteDib(Stream, Dib(), true); }

void TBitmap::LoadFromResourceName(HMODULE Instance, const std::string& ResName) {
    TResourceStream stream(Instance, ResName, "BITMAP");
    // Bitmap resources are stored without the file header that bitmap files begin with, hence
    // false here and true for streams.
    TDibData dib = ReadDib(stream, false, MaxPixels);
    FPalette.reset();
    SetDib(std::move(dib));
}

// Gives the picture as opaque RGB, or a null image when empty. The fourth byte of pf32bit is
// overwritten in the returned copy only; Dib still has it.
QImage TBitmap::ToImage() const {
    FinishDrawing();
    if (Empty()) return QImage();
    if (IsIndexed(FDib.PixelFormat)) return FDib.Pixels.convertToFormat(QImage::Format_RGB32);
    if (FDib.Pixels.format() == QImage::Format_ARGB32) return Opaque(FDib.Pixels);
    return FDib.Pixels;
}

// Takes over a QImage, as pf32bit if its format has an alpha channel and as pf24bit otherwise. A
// null image leaves a default TDibData, which replaces the former picture.
void TBitmap::FromImage(const QImage& Image) {
    TDibData dib;
    if (!Image.isNull() && Image.width() > 0 && Image.height() > 0) {
        if (Image.hasAlphaChannel()) {
            dib.PixelFormat = pf32bit;
            dib.Pixels = Image.convertToFormat(QImage::Format_ARGB32);
        } else {
            dib.PixelFormat = pf24bit;
            dib.Pixels = Image.convertToFormat(QImage::Format_RGB32);
        }
        if (dib.Pixels.isNull()) throw EInvalidGraphicOperation("Not enough memory for the bitmap");
    }
    FPalette.reset();
    SetDib(std::move(dib));
}

void TBitmap::Draw(TCanvas& Canvas, const TRect& Rect) const {
    // Drawing a bitmap onto its own canvas reads the pixels as drawn so far.
    const bool own = FCanvas && &Canvas == FCanvas.get() && FCanvas->HandleAllocated();
    const QImage image = own ? (IsIndexed(FDib.PixelFormat) ? FDrawImage.copy() : FDib.Pixels.copy()) : ToImage();
    QPainter& p = Canvas.Painter();
    // The raw pf32bit copy needs Opaque, or QPainter would blend by its fourth byte; ToImage has
    // already done this in the other case.
    p.drawImage(ToQRect(Rect), own && FDib.PixelFormat == pf32bit ? Opaque(image) : image);
}

}  // namespace vcl
