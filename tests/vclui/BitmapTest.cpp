// TBitmap as a graphic: resources, its canvas, pixel formats, palettes, copies and drawing.
#include <QImage>
#include <gtest/gtest.h>

#include "GraphicsTestSupport.h"
#include "support/Files.h"
#include "vclui/Bitmap.h"
#include "vclui/QtConvert_p.h"

using namespace vcl;
using namespace graphicstest;
using brevix::test::ReadFile;

namespace {

// Something in this program, to find the program's own module by.
void ProgramMarker() {}

TColor PixelOf(const TBitmap& b, int x, int y) { return FromQColor(QColor(b.ToImage().pixel(x, y))); }

// A 4-bit bitmap whose table holds black twice (0 and 5) and red at 9.
void MakeIndexed(TBitmap& b) {
    b.SetPixelFormat(pf4bit);
    std::vector<TPaletteEntry> colors(16, TPaletteEntry{0, 0, 255, 0});
    colors[0] = colors[5] = TPaletteEntry{0, 0, 0, 0};
    colors[9] = TPaletteEntry{255, 0, 0, 0};
    colors[15] = TPaletteEntry{255, 255, 255, 0};
    b.SetPalette(CreatePalette(colors));
    b.SetSize(8, 4);
    b.Canvas()->Brush()->SetColor(clWhite);
    b.Canvas()->FillRect(Rect(0, 0, 8, 4));
}

}  // namespace

TEST(Bitmap, PaletteBitmapResourceLoadsByNameAndWritesBackTheSameImage) {
    const HMODULE program = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&ProgramMarker));
    TBitmap bitmap;
    bitmap.LoadFromResourceName(program, "palette16");
    EXPECT_EQ(bitmap.Width(), 24);
    EXPECT_EQ(bitmap.Height(), 24);
    EXPECT_EQ(bitmap.PixelFormat(), pf4bit);
    // Pixel (x, y) has colour index (x / 3 + y / 3) mod 16 of the standard sixteen.
    EXPECT_EQ(PixelOf(bitmap, 0, 0), clBlack);
    EXPECT_EQ(PixelOf(bitmap, 15, 12), clRed);
    EXPECT_EQ(PixelOf(bitmap, 23, 23), clAqua);
    // Saved, it is the resource with a file header in front.
    EXPECT_EQ(SavedBytes(bitmap).substr(14), ReadFile(BREVIX_TEST_DATA_DIR "/palette16.dib"));

    EXPECT_THROW(bitmap.LoadFromResourceName(program, "NO_SUCH_BITMAP"), EResNotFound);
    EXPECT_EQ(bitmap.Width(), 24);
}

TEST(Bitmap, DrawingOnAnIndexedBitmapTakesTheNearestColourAndKeepsUntouchedIndexes) {
    TBitmap b;
    MakeIndexed(b);
    // Index 5 (black, like index 0) on the left half, through the stored pixels' table.
    b.Canvas()->Brush()->SetColor(clBlack);
    b.Canvas()->FillRect(Rect(0, 0, 4, 4));
    QImage stored = b.StoredPixels();
    EXPECT_EQ(stored.pixelIndex(0, 0), 0) << "drawn black takes the first black";
    TDibData dib = b.Dib();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) dib.Pixels.setPixel(x, y, 5);
    TMemoryStream s;
    WriteDib(s, dib);
    s.SetPosition(0);
    b.LoadFromStream(s);

    b.Canvas()->Brush()->SetColor(RGB(250, 10, 10));
    b.Canvas()->FillRect(Rect(4, 0, 8, 2));
    stored = b.StoredPixels();
    EXPECT_EQ(stored.pixelIndex(0, 0), 5) << "pixels not drawn on keep their index";
    EXPECT_EQ(stored.pixelIndex(4, 0), 9) << "near-red becomes the table's red";
    EXPECT_EQ(stored.pixelIndex(4, 3), 15);
}

TEST(Bitmap, PixelFormatConversions) {
    QImage few(6, 2, QImage::Format_RGB32);
    few.fill(qRgb(10, 20, 30));
    few.setPixel(1, 1, qRgb(200, 220, 180));
    few.setPixel(5, 0, qRgb(0, 0, 1));
    TBitmap b;
    b.FromImage(few);
    EXPECT_EQ(b.PixelFormat(), pf24bit);
    b.SetPixelFormat(pf4bit);  // three colours fit: kept exactly
    EXPECT_EQ(FirstDifference(b.ToImage(), few), "");
    EXPECT_EQ(b.Palette()->Entries.size(), 3u);
    b.SetPixelFormat(pf8bit);  // the table fits: indexes kept
    EXPECT_EQ(FirstDifference(b.ToImage(), few), "");
    b.SetPixelFormat(pf1bit);  // more colours than two: black and white
    EXPECT_EQ(PixelOf(b, 0, 0), clBlack);
    EXPECT_EQ(PixelOf(b, 1, 1), clWhite);

    // 16 bits keep 5 bits per channel: what is in memory is what a reload gives.
    TBitmap t;
    t.FromImage(few);
    t.SetPixelFormat(pf16bit);
    TBitmap reloaded;
    LoadFrom(reloaded, SavedBytes(t));
    EXPECT_EQ(FirstDifference(reloaded.ToImage(), t.ToImage()), "");
    EXPECT_NE(FirstDifference(t.ToImage(), few), "");
}

TEST(Bitmap, PaletteIsTheColourTableUnlessIgnored) {
    TBitmap b;
    MakeIndexed(b);
    ASSERT_NE(b.Palette(), nullptr);
    EXPECT_EQ(b.Palette()->Entries.size(), 16u);
    EXPECT_EQ(b.Palette()->Entries[9], (TPaletteEntry{255, 0, 0, 0}));
    b.SetIgnorePalette(true);
    EXPECT_EQ(b.Palette(), nullptr);
    b.SetIgnorePalette(false);

    // A new table recolours the pixels without touching their indexes.
    std::vector<TPaletteEntry> colors = b.Palette()->Entries;
    colors[15] = TPaletteEntry{0, 255, 0, 0};
    b.SetPalette(CreatePalette(colors));
    EXPECT_EQ(PixelOf(b, 7, 3), clLime);

    b.SetPixelFormat(pf24bit);
    EXPECT_EQ(b.Palette(), nullptr) << "true colour has no palette";
}

TEST(Bitmap, CopiesAreIndependentAndChangesAreReported) {
    TBitmap a;
    int changes = 0;
    a.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &a);
        ++changes;
    };
    a.SetSize(4, 4);
    a.Canvas()->Brush()->SetColor(clRed);
    a.Canvas()->FillRect(Rect(0, 0, 4, 4));
    EXPECT_GE(changes, 2);

    TBitmap b;
    b.Assign(a);
    b.Canvas()->Brush()->SetColor(clBlue);
    b.Canvas()->FillRect(Rect(0, 0, 2, 2));
    EXPECT_EQ(PixelOf(a, 0, 0), clRed);
    EXPECT_EQ(PixelOf(b, 0, 0), clBlue);
    EXPECT_EQ(b.PixelFormat(), a.PixelFormat());

    b.SetSize(0, 0);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(SavedBytes(b), "");
}

TEST(Bitmap, DrawAndStretchDrawPlaceThePixels) {
    TBitmap src;
    src.SetPixelFormat(pf24bit);
    src.SetSize(2, 2);
    src.Canvas()->Brush()->SetColor(clRed);
    src.Canvas()->FillRect(Rect(0, 0, 1, 1));
    src.Canvas()->Brush()->SetColor(clBlue);
    src.Canvas()->FillRect(Rect(1, 1, 2, 2));

    TBitmap dst;
    dst.SetSize(20, 20);
    TCanvas* c = dst.Canvas();
    c->Brush()->SetColor(clWhite);
    c->FillRect(Rect(0, 0, 20, 20));
    c->StretchDraw(Rect(2, 2, 12, 12), &src);  // each pixel becomes 5 x 5
    c->Draw(15, 16, &src);
    EXPECT_EQ(PixelOf(dst, 2, 2), clRed);
    EXPECT_EQ(PixelOf(dst, 6, 6), clRed);
    EXPECT_EQ(PixelOf(dst, 7, 7), clBlue);
    EXPECT_EQ(PixelOf(dst, 11, 11), clBlue);
    EXPECT_EQ(PixelOf(dst, 7, 2), clBlack);
    EXPECT_EQ(PixelOf(dst, 12, 12), clWhite);
    EXPECT_EQ(PixelOf(dst, 15, 16), clRed);
    EXPECT_EQ(PixelOf(dst, 16, 17), clBlue);
    EXPECT_EQ(PixelOf(dst, 17, 18), clWhite);
}
