// Pictures holding bitmaps, icons and registered graphic classes; icons; the clipboard.
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

#include "BmpBuilder.h"
#include "GraphicsTestSupport.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "vcl/Properties.h"
#include "vclui/Bitmap.h"
#include "vclui/Clipboard.h"
#include "vclui/Icon.h"
#include "vclui/Picture.h"
#include "vclui/QtConvert_p.h"

using namespace vcl;
using namespace graphicstest;

namespace {

// Builds small bitmap and icon files in memory, loads them into pictures, icons and bitmaps, and
// checks pixels, sizes, change reports and errors. The helpers make the bytes, and a tiny graphic
// class with a two-byte format stands ready to be registered for an extension of its own. Tests
// that load by file name write the bytes to a temporary directory first. The format registry and
// the clipboard outlive a single test, so the tests that use them unregister the class or clear
// the contents themselves.
std::string Bitmap24(int w, int h, uint32_t rgb) {
    bmptest::BmpSpec s{.Width = w, .Height = h, .Bits = 24};
    s.Pixels = bmptest::Rows(24, w, h, [=](int, int) { return rgb; });
    return bmptest::Build(s);
}

void Put(std::string& s, uint32_t v, int bytes) { bmptest::Put(s, v, bytes); }

// An icon of two images: 4 x 4 at 4 bits whose mask makes the top-left pixel
// transparent, and 8 x 8 at 24 bits, all green, with an empty mask.
std::string TwoImageIcon() {
    auto image = [](int size, int bits, uint32_t rgb, uint8_t firstMaskByte) {
        // An icon's image has no file header, and its header height covers the colour rows and the
        // mask rows together: a 4 x 4 image states a height of 8.
        bmptest::BmpSpec s{.FileHeader = false, .Width = size, .Height = 2 * size, .Bits = bits};
        if (bits == 4) {
            // At 4 bits a pixel is a palette index. Every pixel gets index 1, which is red, and
            // the rgb argument goes unused.
            s.Colors = {{0, 0, 0}, {255, 0, 0}};
            s.ClrUsed = 2;
        }
        s.SizeImageGiven = false;
        s.Pixels = bmptest::Rows(bits, size, size, [=](int, int) { return bits == 4 ? 1u : rgb; });
        std::vector<uint8_t> mask = bmptest::Rows(1, size, size, [](int, int) { return 0u; });
        // Mask rows are padded to four bytes, so a 4 x 4 mask has 16 bytes and its top row starts
        // at byte 12. There 0x80 sets the bit of the leftmost pixel, and 0 leaves the whole row
        // opaque.
        mask[mask.size() - 4] = firstMaskByte;  // the last stored row is the top one
        // The mask has to follow the colour rows directly, since no field says where it starts.
        s.Pixels.insert(s.Pixels.end(), mask.begin(), mask.end());
        return bmptest::Build(s);
    };
    const std::string small = image(4, 4, 0, 0x80);
    const std::string large = image(8, 24, 0x00FF00, 0);
    std::string ico;
    // The icon header: a reserved 0, type 1 for an icon, and the number of images.
    Put(ico, 0, 2);
    Put(ico, 1, 2);
    Put(ico, 2, 2);
    // The 6-byte header and two directory entries of 16 bytes put the first image at offset 38.
    const uint32_t first = 6 + 32;
    for (const auto& [img, size, offset] :
         {std::tuple{&small, 4u, first}, std::tuple{&large, 8u, first + uint32_t(small.size())}}) {
        // Width and height take one byte each in a directory entry.
        ico += static_cast<char>(size);
        ico += static_cast<char>(size);
        Put(ico, 0, 2);
        Put(ico, 1, 2);
        Put(ico, 4, 2);
        Put(ico, static_cast<uint32_t>(img->size()), 4);
        Put(ico, offset, 4);
    }
    // The images must follow in the order used for the offsets: the large one starts at 38 plus
    // the size of the small one.
    return ico + small + large;
}

// A graphic class of a test's own: two bytes, width and height, and one colour.
class TSquares : public TGraphic {
public:
    VCL_CLASS_INFO
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TSquares>(); }
    void Assign(const TPersistent& Source) override {
        const auto* s = dynamic_cast<const TSquares*>(&Source);
        // Any other kind of source is left to the base class.
        if (s == nullptr) return TGraphic::Assign(Source);
        W = s->W;
        H = s->H;
        // Reported after both sides are set, so a listener never sees the new width with the old
        // height.
        Changed();
    }
    int Width() const override { return W; }
    int Height() const override { return H; }
    void SetWidth(int v) override { W = v; }
    void SetHeight(int v) override { H = v; }
    bool Empty() const override { return W == 0 || H == 0; }
    void LoadFromStream(TStream& s) override {
        // Width comes first, then height: the bytes 03 02 give a graphic 3 wide and 2 high.
        uint8_t b[2];
        s.ReadBuffer(b, 2);
        W = b[0];
        H = b[1];
        Changed();
    }
    void SaveToStream(TStream& s) const override {
        // A side is stored in one byte, so only sizes from 0 to 255 come back as they were.
        const uint8_t b[2] = {static_cast<uint8_t>(W), static_cast<uint8_t>(H)};
        s.WriteBuffer(b, 2);
    }

protected:
    void Draw(TCanvas& c, const TRect& r) const override {
        c.Brush()->SetColor(clPurple);
        c.FillRect(r);
    }

private:
    int W = 0, H = 0;
};

const TClassInfo& TSquares::StaticClassInfo() {
    // A local static is built on the first call, so the parent's class info is ready whatever the
    // order of initialization between source files.
    static const TClassInfo info("TSquares", &TGraphic::StaticClassInfo(), {});
    return info;
}

// A file in the test's temporary directory, written with `bytes` when there are any.
std::string FileIn(const brevix::test::TempDir& dir, const std::string& name, const std::string& bytes = {}) {
    const std::string path = dir / name;
    // With no bytes nothing is written, so a second call with the same name returns the path of
    // the file written earlier.
    if (!bytes.empty()) brevix::test::WriteFile(path, bytes);
    return path;
}

}  // namespace

TEST(Picture, HoldsCopiesAndReportsEveryChange) {
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &picture);
        ++changes;
    };
    LoadFrom(*picture.Bitmap(), Bitmap24(3, 2, 0xFF0000));  // made to hold a bitmap, then loaded
    // The first change is the new empty bitmap made by asking for one, the second is the load.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(picture.Width(), 3);

    TBitmap outside;
    outside.Assign(picture);  // a bitmap filled from a picture holding one
    EXPECT_EQ(outside.Height(), 2);
    outside.Canvas()->Brush()->SetColor(clBlue);
    outside.Canvas()->FillRect(Rect(0, 0, 3, 2));
    EXPECT_EQ(FromQColor(QColor(picture.Bitmap()->ToImage().pixel(0, 0))), clRed) << "copies are independent";

    TPicture second;
    second.Assign(picture);
    EXPECT_NE(second.Graphic(), picture.Graphic());
    EXPECT_EQ(second.Width(), 3);

    picture.SetGraphic(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    // Only the removal adds to the count; assigning from the picture and reading it reported
    // nothing.
    EXPECT_EQ(changes, 3);
    outside.Assign(picture);  // an empty picture empties the bitmap
    EXPECT_TRUE(outside.Empty());

    TIcon icon;
    LoadFrom(icon, TwoImageIcon());
    picture.Assign(icon);
    EXPECT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
    try {
        outside.Assign(picture);
        ADD_FAILURE() << "an icon became a bitmap";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "Cannot assign a TIcon to a TBitmap");
    }
    // The getter is not a plain read: when the picture holds another class it puts an empty bitmap
    // in its place, and the icon is lost.
    EXPECT_EQ(picture.Bitmap()->Width(), 0) << "asking for the bitmap replaces the icon";
}

TEST(Picture, LoadsFilesByExtensionThroughTheRegistry) {
    brevix::test::TempDir dir;
    TPicture picture;
    // The upper-case extension checks that case does not matter in the lookup.
    picture.LoadFromFile(FileIn(dir, "a.BMP", Bitmap24(5, 4, 0x00FF00)));
    ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 5);
    picture.LoadFromFile(FileIn(dir, "b.ico", TwoImageIcon()));
    ASSERT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);

    // An unknown extension, none at all, and one that is registered only further down. The file
    // d.tst written here is loaded again after the registration.
    for (const char* name : {"c.xyz", "noextension", "d.tst"}) {
        try {
            picture.LoadFromFile(FileIn(dir, name, "\x03\x02"));
            ADD_FAILURE() << name;
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find("Unknown picture file extension"), std::string::npos);
        }
        EXPECT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr) << "unchanged on failure";
    }

    TPicture::RegisterFileFormat<TSquares>("tst", "Test squares");
    picture.LoadFromFile(FileIn(dir, "d.tst"));
    EXPECT_EQ(picture.Graphic()->ClassName(), "TSquares");
    EXPECT_EQ(picture.Width(), 3);
    // The registry belongs to the class and not to this picture, so the entry is taken out again
    // before other tests run.
    TPicture::UnregisterGraphicClass("TSquares");
    EXPECT_EQ(TPicture::CreateGraphic("TSquares"), nullptr);
}

TEST(Icon, ShowsItsLargestImageWithTheMaskAsTransparencyAndSavesItsBytes) {
    TIcon icon;
    const std::string bytes = TwoImageIcon();
    LoadFrom(icon, bytes);
    EXPECT_EQ(icon.Width(), 8);
    EXPECT_EQ(icon.Image().pixel(3, 3), qRgba(0, 255, 0, 255));
    // The small image is in the saved bytes too, although only the large one is shown.
    EXPECT_EQ(SavedBytes(icon), bytes);
    EXPECT_THROW(icon.SetWidth(16), EInvalidGraphicOperation);

    // Only the small image: its masked pixel is transparent on a canvas.
    std::string small = bytes;
    // Byte 4 is the low byte of the image count. With 1 there, the second directory entry and its
    // image are ignored.
    small[4] = 1;
    TIcon one;
    LoadFrom(one, small);
    ASSERT_EQ(one.Width(), 4);
    EXPECT_EQ(qAlpha(one.Image().pixel(0, 0)), 0);
    EXPECT_EQ(one.Image().pixel(1, 0), qRgba(255, 0, 0, 255));
    TBitmap back;
    back.SetSize(4, 4);
    back.Canvas()->Brush()->SetColor(clBlue);
    // The blue ground shows through where the icon is transparent, which the pixel checks below
    // rely on.
    back.Canvas()->FillRect(Rect(0, 0, 4, 4));
    back.Canvas()->Draw(0, 0, &one);
    EXPECT_EQ(back.ToImage().pixel(0, 0) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(back.ToImage().pixel(1, 0) & 0xFFFFFF, 0xFF0000u);
}

TEST(Icon, IconsFromImageMagickLoad) {
    brevix::test::TempDir dir;
    QImage source(48, 48, QImage::Format_RGB32);
    source.fill(qRgb(200, 30, 60));
    const std::string png = FileIn(dir, "s.png");
    ASSERT_TRUE(source.save(QString::fromStdString(png)));
    const std::string ico = FileIn(dir, "s.ico");
    std::ostringstream command;
    // The paths are quoted for the shell. The icon gets images of 16, 32 and 48 pixels, and the
    // largest is the one expected to show.
    command << BREVIX_IMAGEMAGICK << " '" << png << "' -define icon:auto-resize=16,32,48 '" << ico << "'";
    ASSERT_EQ(std::system(command.str().c_str()), 0);
    TIcon icon;
    icon.LoadFromFile(ico);
    EXPECT_EQ(icon.Width(), 48);
    EXPECT_EQ(icon.Image().pixel(20, 20), qRgba(200, 30, 60, 255));
}

TEST(Icon, DamagedIconsRaise) {
    const std::string good = TwoImageIcon();
    std::string noSignature = good, noImages = good, pastEnd = good, shortHeader = good;
    // Byte 2 is the low byte of the type, which is 1 for an icon.
    noSignature[2] = 7;
    noImages[4] = 0;
    // The size field starts 8 bytes into the entry, so this is its third byte and makes the size
    // more than 8 million bytes.
    pastEnd[6 + 10] = '\x7F';      // the first image's size
    shortHeader[6 + 16 + 8] = 20;  // the second (shown) image is 20 bytes: no room for a header
    // The 30-byte piece ends inside the second directory entry, which runs from byte 22 to 37.
    for (const std::string& bytes : {noSignature, noImages, pastEnd, shortHeader, good.substr(0, 30), std::string()}) {
        TIcon icon;
        EXPECT_THROW(LoadFrom(icon, bytes), EInvalidGraphic);
        EXPECT_TRUE(icon.Empty());
    }
}

TEST(Clipboard, BitmapGoesOnTheClipboardAndComesBackAsABitmap) {
    TPicture picture;
    LoadFrom(*picture.Bitmap(), Bitmap24(6, 5, 0x123456));
    picture.Bitmap()->Canvas()->Brush()->SetColor(clYellow);
    picture.Bitmap()->Canvas()->FillRect(Rect(1, 1, 3, 2));

    // The clipboard is shared, so whatever an earlier test left there has to go first.
    Clipboard()->Clear();
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    TBitmap none;
    EXPECT_THROW(none.Assign(*Clipboard()), EInvalidGraphic);

    Clipboard()->Assign(picture);
    EXPECT_TRUE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
    TPicture pasted;
    pasted.Bitmap()->Assign(*Clipboard());
    EXPECT_EQ(FirstDifference(pasted.Bitmap()->ToImage(), picture.Bitmap()->ToImage()), "");

    // New contents replace the old ones whole, so the bitmap is gone once the text is set.
    Clipboard()->SetAsText("Hello");
    EXPECT_TRUE(Clipboard()->HasFormat(CF_TEXT));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_BITMAP));
    EXPECT_EQ(Clipboard()->AsText(), "Hello");
}
