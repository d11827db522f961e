// Reading every variant of the bitmap file image, writing the 40-byte form back, and
// refusing damaged or hostile images.
#include <QImage>
#include <gtest/gtest.h>

#include "vclui/Bitmap.h"
#include "BmpBuilder.h"
#include "GraphicsTestSupport.h"

using namespace vcl;
using namespace bmptest;
using namespace graphicstest;

namespace {

// Indexes into this table stand for black, red, green (0x00A000) and blue, and the expected values
// further down rely on that order.
const std::vector<Rgb> kFour = {{0, 0, 0}, {255, 0, 0}, {0, 160, 0}, {0, 0, 255}};

// The steps keep each channel within a byte, so the casts lose nothing: entry 15 is 255, 60, 75.
// Red rises by 17 per entry, so no two entries are equal and a wrong index shows as a wrong
// colour.
std::vector<Rgb> Sixteen() {
    std::vector<Rgb> c;
    for (int i = 0; i < 16; ++i)
        c.push_back({static_cast<uint8_t>(i * 17), static_cast<uint8_t>(255 - i * 13), static_cast<uint8_t>(i * 5)});
    return c;
}

// A case: a file and the colour (0xRRGGBB) of each pixel, counted from the top left.
struct Variant {
    // Names the case in the failure output, since one test loops over the whole list.
    const char* Name;
    BmpSpec Spec;
    // Here y counts from the top of the picture, whatever order the file stores its rows in.
    std::function<uint32_t(int, int)> Expected;
    // The pixel format the bitmap must report after loading, and again after being saved and
    // reloaded.
    TPixelFormat Format;
};

// Gives the layout of QImage::pixel with its alpha masked off, so the two compare directly. R and
// G are widened before the shift.
uint32_t RgbOf(const Rgb& c) { return (uint32_t{c.R} << 16) | (uint32_t{c.G} << 8) | c.B; }

std::vector<Variant> Variants() {
    std::vector<Variant> v;
    const int w = 9, h = 4;
    // Turns a function of the picture's y into one of the stored row: row 0 is y 3 and row 3 is y
    // 0. The 4 is the height h, so this fits four-row images only.
    auto bottomUp = [](auto topLeft) { return [topLeft](int x, int row) { return topLeft(x, 4 - 1 - row); }; };
    {  // 1 bit, nine pixels wide: the row's bits spill into a second byte
        auto idx = [](int x, int y) { return uint32_t((x + y) & 1); };
        BmpSpec s{.Width = w, .Height = h, .Bits = 1, .Colors = {{255, 0, 0}, {0, 0, 255}}};
        s.Pixels = Rows(1, w, h, bottomUp(idx));
        // The lambda copies what it uses, because it is called after this block and the function
        // have ended.
        v.push_back({"1 bit", s, [=](int x, int y) { return RgbOf(s.Colors[idx(x, y)]); }, pf1bit});
    }
    {
        // The largest value is 8 + 2 * 3 = 14, so nothing wraps. With nine pixels a row ends in
        // the middle of a byte.
        auto idx = [](int x, int y) { return uint32_t((x + 2 * y) % 16); };
        const auto colors = Sixteen();
        BmpSpec s{.Width = w, .Height = h, .Bits = 4, .Colors = colors};
        s.Pixels = Rows(4, w, h, bottomUp(idx));
        v.push_back({"4 bits", s, [=](int x, int y) { return RgbOf(colors[idx(x, y)]); }, pf4bit});
    }
    {  // a short colour table, named by biClrUsed
        auto idx = [](int x, int) { return uint32_t(x % 4); };
        BmpSpec s{.Width = w, .Height = h, .Bits = 8, .Colors = kFour, .ClrUsed = 4};
        s.Pixels = Rows(8, w, h, bottomUp(idx));
        v.push_back({"8 bits, 4 colours", s, [=](int x, int y) { return RgbOf(kFour[idx(x, y)]); }, pf8bit});
    }
    {  // rows stored top-down
        auto idx = [](int x, int y) { return uint32_t((x * y) % 4); };
        // The negative height marks the top row as stored first. Rows still gets the positive h,
        // and idx goes in without bottomUp. A reader that flipped the image would be caught, as
        // row 0 is all index 0 and row 3 is not.
        BmpSpec s{.Width = w, .Height = -h, .Bits = 8, .Colors = kFour, .ClrUsed = 4};
        s.Pixels = Rows(8, w, h, idx);
        v.push_back({"8 bits, top-down", s, [=](int x, int y) { return RgbOf(kFour[idx(x, y)]); }, pf8bit});
    }
    // 5 and 6 bits spread over 8 by repeating them: 31 -> 255, 16 -> 132, 1 -> 8.
    auto scale = [](uint32_t c, uint32_t max) { return max == 31 ? (c << 3 | c >> 2) : (c << 2 | c >> 4); };
    {  // 5-5-5 without masks
        // Red is full, green is x and blue is 16 + y, each below 32, so no field spills into the
        // next. Pixel (1, 0) must read as 255, 8, 132.
        auto word = [](int x, int y) { return uint32_t((31u << 10) | (uint32_t(x) << 5) | uint32_t(16 + y)); };
        BmpSpec s{.Width = w, .Height = h, .Bits = 16};
        s.Pixels = Rows(16, w, h, bottomUp(word));
        v.push_back({"16 bits 555", s,
                     [=](int x, int y) { return (255u << 16) | (scale(x, 31) << 8) | scale(16 + y, 31); }, pf15bit});
    }
    {  // 5-6-5 with masks after the 40-byte header
        // Green fills its six bits and so reads as 255, while red and blue carry y and x. Pixel
        // (8, 3) is the word 0x1FE8 and must read as 24, 255, 66.
        auto word = [](int x, int y) { return uint32_t((uint32_t(y) << 11) | (63u << 5) | uint32_t(x)); };
        BmpSpec s{.Width = w, .Height = h, .Bits = 16, .Compression = 3, .Masks = {0xF800, 0x07E0, 0x001F, 0}};
        s.Pixels = Rows(16, w, h, bottomUp(word));
        v.push_back({"16 bits 565", s, [=](int x, int y) { return (scale(y, 31) << 16) | (255u << 8) | scale(x, 31); },
                     pf16bit});
    }
    // Each channel stays within a byte over the 9 x 4 pixels, so the shifted parts never overlap:
    // pixel (8, 3) is 0xE0B480. It serves both as the stored value and as the expected colour.
    auto rgb = [](int x, int y) { return uint32_t((x * 28) << 16 | (y * 60) << 8 | (200 - x * 9)); };
    {
        BmpSpec s{.Width = w, .Height = h, .Bits = 24};
        s.Pixels = Rows(24, w, h, bottomUp(rgb));
        v.push_back({"24 bits", s, rgb, pf24bit});
    }
    {  // the newest header, as many current tools write it
        BmpSpec s{.HeaderSize = 124, .Width = w, .Height = h, .Bits = 24};
        s.Pixels = Rows(24, w, h, bottomUp(rgb));
        v.push_back({"24 bits, 124-byte header", s, rgb, pf24bit});
    }
    {
        BmpSpec s{.Width = w, .Height = h, .Bits = 32};
        // The top byte is filled to show that it does not leak into the colour; the expected value
        // leaves it out.
        s.Pixels = Rows(32, w, h, bottomUp([=](int x, int y) { return rgb(x, y) | 0x7F000000u; }));
        v.push_back({"32 bits", s, rgb, pf32bit});
    }
    {  // masks in a 56-byte header, red in the low byte
        BmpSpec s{.HeaderSize = 56,
                  .Width = w,
                  .Height = h,
                  .Bits = 32,
                  .Compression = 3,
                  .Masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000}};
        // Exchanges red and blue to suit the masks, so 0xE0B480 is stored as 0x80B4E0. A reader
        // that ignored the masks would return the two channels swapped.
        auto swapped = [=](int x, int y) {
            const uint32_t c = rgb(x, y);
            return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
        };
        s.Pixels = Rows(32, w, h, bottomUp(swapped));
        v.push_back({"32 bits, masks", s, rgb, pf32bit});
    }
    {  // the core header: 16-bit sizes, three-byte colour entries
        auto idx = [](int x, int y) { return uint32_t((x + y) % 4); };
        BmpSpec s{.HeaderSize = 12, .Width = w, .Height = h, .Bits = 8};
        s.Colors = kFour;
        // The core header has no field for the number of colours, so an 8-bit file carries the
        // full 256 entries. The grey filler is never expected, so an index read wrongly beyond 3
        // shows up.
        s.Colors.resize(256, {9, 9, 9});
        s.Pixels = Rows(8, w, h, bottomUp(idx));
        v.push_back({"core header", s, [=](int x, int y) { return RgbOf(kFour[idx(x, y)]); }, pf8bit});
    }
    // Run-length images of 6 x 4 pixels: a run and a literal run, a full row, a row left
    // out by a move, and a short run after the move.
    const uint32_t rleRows[4][6] = {{0, 0, 3, 3, 0, 0}, {0, 0, 0, 0, 0, 0}, {2, 2, 2, 2, 2, 2}, {1, 1, 1, 2, 3, 2}};
    // Copies the table of rows into the lambda, which outlives this function.
    auto rleExpected = [=](int x, int y) { return RgbOf(kFour[rleRows[y][x]]); };
    {
        BmpSpec s{.Width = 6, .Height = 4, .Bits = 8, .Compression = 1, .Colors = kFour, .ClrUsed = 4};
        // From the bottom row: three of index 1, then a literal 2, 3, 2 with a padding byte, end
        // of row; six of 2, end of row; a move of two right and one up, which skips a row; two of
        // 3; end of image. Pixels passed over are expected as index 0.
        s.Pixels = {3, 1, 0, 3, 2, 3, 2, 0, 0, 0, 6, 2, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1};
        v.push_back({"RLE8", s, rleExpected, pf8bit});
    }
    {
        BmpSpec s{.Width = 6, .Height = 4, .Bits = 4, .Compression = 2, .Colors = kFour, .ClrUsed = 4};
        // The same picture with two pixels to a byte. The literal 2, 3, 2 takes 0x23 and 0x20,
        // whose last half is spare; that is already an even number of bytes, so no padding byte
        // follows.
        s.Pixels = {3, 0x11, 0, 3, 0x23, 0x20, 0, 0, 6, 0x22, 0, 0, 0, 2, 2, 1, 2, 0x33, 0, 1};
        v.push_back({"RLE4", s, rleExpected, pf4bit});
    }
    return v;
}

}  // namespace

// Each variant is loaded, compared pixel by pixel, saved, and loaded again. The saved bytes may
// differ from the input, so the second half compares format and pixels rather than files.
TEST(BitmapFormat, EveryVariantReadsToItsPixelsAndRewritesInTheFortyByteForm) {
    for (const Variant& v : Variants()) {
        SCOPED_TRACE(v.Name);
        TBitmap bitmap;
        LoadFrom(bitmap, Build(v.Spec));
        EXPECT_EQ(bitmap.PixelFormat(), v.Format);
        const QImage image = bitmap.ToImage();
        ASSERT_EQ(image.width(), v.Spec.Width);
        // A top-down file has a negative height in its spec, but the image has a positive one.
        ASSERT_EQ(image.height(), std::abs(v.Spec.Height));
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ASSERT_EQ(image.pixel(x, y) & 0xFFFFFF, v.Expected(x, y)) << "at " << x << ", " << y;

        const std::string written = SavedBytes(bitmap);
        // 14 bytes of file header and 40 of info header must be there before the bytes below are
        // indexed.
        ASSERT_GE(written.size(), 54u);
        EXPECT_EQ(static_cast<uint8_t>(written[14]), 40) << "info header size";
        EXPECT_GT(static_cast<int32_t>(static_cast<uint8_t>(written[22]) | static_cast<uint8_t>(written[23]) << 8), 0)
            << "rows are written bottom-up";
        TBitmap again;
        LoadFrom(again, written);
        EXPECT_EQ(again.PixelFormat(), v.Format);
        EXPECT_EQ(FirstDifference(again.ToImage(), image), "");
    }
}

// These files are already in the form the writer produces, so saving must return identical bytes.
// That also covers what the pixels cannot show: resolution, colour counts, and an image size left
// out.
TEST(BitmapFormat, CanonicalFilesOfEveryDepthRoundTripByteForByte) {
    struct Case {
        const char* Name;
        BmpSpec Spec;
    };
    const auto colors = Sixteen();
    // The factor spreads a small number over four bytes: x = 1, row = 0 gives 0x07152331. Larger
    // products wrap, which is well defined for unsigned values.
    auto pattern = [](int x, int row) { return uint32_t(x * 7 + row * 13) * 0x01030507u; };
    std::vector<Case> cases = {
        {"1 bit", {.Width = 13, .Height = 5, .Bits = 1, .Colors = {{1, 2, 3}, {250, 251, 252}}}},
        // The palette bitmaps of the component packages: 24 x 24, 16 colours.
        {"4 bits, 16 colours", {.Width = 24, .Height = 24, .Bits = 4, .Colors = colors, .XPels = 2835, .YPels = 2835}},
        {"4 bits, table size given",
         {.Width = 7, .Height = 3, .Bits = 4, .Colors = colors, .ClrUsed = 16, .ClrImportant = 16}},
        {"4 bits, 5 colours",
         {.Width = 7, .Height = 3, .Bits = 4, .Colors = {colors.begin(), colors.begin() + 5}, .ClrUsed = 5}},
        {"4 bits, no image size", {.Width = 24, .Height = 24, .Bits = 4, .Colors = colors, .SizeImageGiven = false}},
        {"8 bits", {.Width = 5, .Height = 3, .Bits = 8, .Colors = colors, .ClrUsed = 16}},
        {"16 bits 555", {.Width = 5, .Height = 3, .Bits = 16}},
        {"16 bits 565", {.Width = 5, .Height = 3, .Bits = 16, .Compression = 3, .Masks = {0xF800, 0x07E0, 0x001F, 0}}},
        {"24 bits", {.Width = 5, .Height = 3, .Bits = 24, .XPels = 3780, .YPels = 3780}},
        {"32 bits", {.Width = 5, .Height = 3, .Bits = 32}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BmpSpec& s = c.Spec;
        // Stays 0 for the true-colour cases, which never reach the modulo below; every case of 8
        // bits or fewer has a table.
        const int colorsUsed = s.Colors.empty() ? 0 : static_cast<int>(s.Colors.size());
        s.Pixels = Rows(s.Bits, s.Width, s.Height, [&](int x, int row) {
            const uint32_t v = pattern(x, row);
            // Keeps the index inside the table, so the five-colour case uses 0 to 4.
            if (s.Bits <= 8) return v % static_cast<uint32_t>(colorsUsed);
            if (s.Bits == 16) return v & 0x7FFF;  // 555 words; in 565 any word is canonical
            // At 32 bits the top byte is kept as well, so it too must survive loading and saving.
            return s.Bits == 24 ? v & 0xFFFFFF : v;
        });
        s.ColorReserved.assign(s.Colors.size(), 0);
        const std::string original = Build(s);
        TBitmap bitmap;
        LoadFrom(bitmap, original);
        EXPECT_EQ(SavedBytes(bitmap), original);
    }
}

TEST(BitmapFormat, ResourceBitmapsHaveNoFileHeader) {
    BmpSpec s{.FileHeader = false, .Width = 3, .Height = 2, .Bits = 8, .Colors = kFour, .ClrUsed = 4};
    s.Pixels = Rows(8, 3, 2, [](int x, int) { return uint32_t(x); });
    const std::string bytes = Build(s);
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    // Writing leaves the position at the end, so reading needs the stream rewound.
    stream.SetPosition(0);
    const TDibData dib = ReadDib(stream, false);
    EXPECT_EQ(dib.Pixels.size(), QSize(3, 2));
    EXPECT_EQ(dib.Pixels.pixel(2, 0) & 0xFFFFFF, 0x00A000u);
    // Three 8-bit pixels are padded to four bytes, and the reader must consume the padding of the
    // last row too.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(BitmapFormat, LoadingLeavesTheStreamAfterTheBitmapAndEmptyDataIsAnEmptyBitmap) {
    BmpSpec a{.Width = 2, .Height = 2, .Bits = 24};
    a.Pixels = Rows(24, 2, 2, [](int, int) { return 0x00FF00u; });
    BmpSpec b{.Width = 1, .Height = 1, .Bits = 24};
    b.Pixels = Rows(24, 1, 1, [](int, int) { return 0x0000FFu; });
    TBitmap first, second, third;
    TMemoryStream stream;
    // The files lie back to back, so the second load finds its signature only if the first stops
    // exactly at its own end, row padding included.
    const std::string both = Build(a) + Build(b);
    stream.WriteBuffer(both.data(), static_cast<int64_t>(both.size()));
    stream.SetPosition(0);
    first.LoadFromStream(stream);
    second.LoadFromStream(stream);
    EXPECT_EQ(first.Width(), 2);
    EXPECT_EQ(second.Width(), 1);
    EXPECT_EQ(second.ToImage().pixel(0, 0) & 0xFFFFFF, 0x0000FFu);

    // No bytes at all give an empty bitmap without an exception, unlike the truncated files in the
    // next test.
    third.LoadFromStream(stream);  // nothing left
    EXPECT_TRUE(third.Empty());
    EXPECT_EQ(SavedBytes(third), "");
}

TEST(BitmapFormat, DamagedAndHostileImagesRaiseAndLeaveTheBitmapAsItWas) {
    // A valid 4 x 2 image, so that whatever a case changes is the reason for its refusal.
    auto base = [] {
        BmpSpec s{.Width = 4, .Height = 2, .Bits = 8, .Colors = kFour, .ClrUsed = 4};
        s.Pixels = Rows(8, 4, 2, [](int x, int) { return uint32_t(x); });
        return s;
    };
    // The change is made before the file is built and Pixels stays as it was unless the case
    // replaces it, so a header can claim more than the file holds.
    auto with = [&](auto change) {
        BmpSpec s = base();
        change(s);
        return Build(s);
    };
    // n must not exceed the length: the subtraction would wrap and the whole string would come
    // back.
    auto cut = [](std::string s, size_t n) { return s.substr(0, s.size() - n); };
    struct Case {
        const char* Name;
        std::string Bytes;
        // Text the message must contain, which shows that the intended check refused the file and
        // not another one.
        const char* Says;
    };
    const std::vector<Case> cases = {
        {"no signature", "XY" + with([](BmpSpec&) {}).substr(2), "signature"},
        {"file header only", with([](BmpSpec&) {}).substr(0, 14), "header"},
        {"header cut short", with([](BmpSpec&) {}).substr(0, 30), "header"},
        {"unknown header size", with([](BmpSpec& s) { s.HeaderSize = 100; }), "header size"},
        {"no width", with([](BmpSpec& s) { s.Width = 0; }), "size"},
        {"negative width", with([](BmpSpec& s) { s.Width = -4; }), "size"},
        {"no height", with([](BmpSpec& s) { s.Height = 0; }), "size"},
        {"bit count 7", with([](BmpSpec& s) { s.Bits = 7; }), "bit count"},
        {"embedded JPEG", with([](BmpSpec& s) { s.Compression = 4; }), "compression"},
        {"RLE8 at 24 bits", with([](BmpSpec& s) {
             s.Compression = 1;
             s.Bits = 24;
         }),
         "compression"},
        // 2^31 - 1 squared pixels: refused before any memory is taken.
        {"sizes that overflow", with([](BmpSpec& s) {
             // The height is -(2^31 - 1), whose sign can still be reversed in 32 bits; INT32_MIN
             // itself could not be.
             s.Width = INT32_MAX;
             s.Height = INT32_MIN + 1;
         }),
         "too large"},
        {"beyond memory", with([](BmpSpec& s) {
             // 4,900,000,000 pixels; a 32-bit product would wrap to 605,032,704 and look far
             // smaller.
             s.Width = 70000;
             s.Height = 70000;
         }),
         "too large"},
        {"pixels missing for a large image", with([](BmpSpec& s) {
             // 64,000,000 bytes are claimed and eight are present. The size itself is acceptable,
             // so the complaint must be about the data.
             s.Width = 8000;
             s.Height = 8000;
         }),
         "pixel data"},
        {"colour table larger than the file", with([](BmpSpec& s) { s.ClrUsed = 200; }), "colour table"},
        {"optional table of 2^30 entries", with([](BmpSpec& s) {
             s.Bits = 24;
             // At four bytes an entry this makes 2^32 bytes, which would wrap to 0 in 32-bit
             // arithmetic.
             s.ClrUsed = 1u << 30;
             s.Colors.clear();
         }),
         "colour table"},
        {"colour table beyond 256", with([](BmpSpec& s) { s.ClrUsed = 300; }), "colour table"},
        {"pixel data cut short", cut(with([](BmpSpec&) {}), 5), "pixel data"},
        {"masks cut short", with([](BmpSpec& s) {
                                s.Bits = 16;
                                s.Compression = 3;
                                s.Colors.clear();
                                s.ClrUsed = 0;
                                // The cut at 60 bytes leaves six after the two headers: one whole
                                // mask and half of the second.
                                s.Pixels.clear();
                            }).substr(0, 60),
         "masks"},
        {"masks with gaps", with([](BmpSpec& s) {
             s.Bits = 16;
             s.Compression = 3;
             // The first mask has bits 0 to 3 and 8 to 11 with a hole between. The others are
             // unbroken and overlap nothing, so the hole is the sole fault.
             s.Masks = {0x0F0F, 0x00F0, 0xF000, 0};
             s.Colors.clear();
             s.ClrUsed = 0;
         }),
         "masks"},
        {"RLE literal run past the end", with([](BmpSpec& s) {
             s.Compression = 1;
             s.Pixels = {0, 10, 1, 2, 3};
         }),
         "compressed"},
        {"RLE move cut short", with([](BmpSpec& s) {
             s.Compression = 1;
             // The move code 0, 2 needs two more bytes, right and up, and finds one.
             s.Pixels = {2, 1, 0, 2, 5};
         }),
         "compressed"},
        {"RLE pair cut short", with([](BmpSpec& s) {
             s.Compression = 1;
             // Ends on a count without its value. Stopping between pairs is accepted, as the last
             // test shows.
             s.Pixels = {2, 1, 4};
         }),
         "compressed"},
        {"RLE4 literal past the end", with([](BmpSpec& s) {
             s.Compression = 2;
             s.Bits = 4;
             // Nine 4-bit pixels need five bytes and one follows.
             s.Pixels = {0, 9, 0x12};
         }),
         "compressed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TBitmap bitmap;
        // A size that none of the cases has, so a partly applied load would show in the width.
        bitmap.SetSize(3, 3);
        try {
            LoadFrom(bitmap, c.Bytes);
            // Reached only when nothing was thrown. It records the failure and carries on, so the
            // width is still checked.
            ADD_FAILURE() << "loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find(c.Says), std::string::npos) << e.what();
        }
        EXPECT_EQ(bitmap.Width(), 3);
    }
}

TEST(BitmapFormat, RunLengthDataMayOverrunRowsAndOmitTheEndMark) {
    // Runs past a row's end and moves past the last row are clipped; data that stops at
    // a pair boundary without the end mark keeps what it drew.
    BmpSpec s{.Width = 3, .Height = 2, .Bits = 8, .Compression = 1, .Colors = kFour, .ClrUsed = 4};
    // Nine of index 1 in a row of three, end of row, two of 2, a move of one right and nine up
    // that leaves the image, then seven of 3 that must be dropped. No 0, 1 closes the data.
    s.Pixels = {9, 1, 0, 0, 2, 2, 0, 2, 1, 9, 7, 3};
    TBitmap bitmap;
    LoadFrom(bitmap, Build(s));
    const QImage image = bitmap.ToImage();
    EXPECT_EQ(image.pixel(2, 1) & 0xFFFFFF, 0xFF0000u);  // bottom row: red, clipped at three
    EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x00A000u);  // top row: green
}
