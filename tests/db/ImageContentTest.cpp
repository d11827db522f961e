// Pictures that are not bitmaps, on each back end: a PNG (with transparency), a JPEG, a
// GIF or an icon loaded into the compressed image control, pasted into it with Ctrl+V or
// assigned to its field is stored as a bitmap, transparency kept as 32-bit alpha, and is
// drawn over the control's colour. The brevix tool, in a process of its own, expands the
// column; the bitmap is then read byte by byte here, not by the library's reader.
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <memory>
#include <string>

#include "CompressedDb.h"
#include "db/CDBImage.h"
#include "vclui/Bitmap.h"
#include "vclui/Clipboard.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/Picture.h"

using namespace vcl;
using brevix::TCDBImage;

namespace {

constexpr QRgb kRed = 0xFFD02020, kBlue = 0xFF2040D0, kYellow = 0xFFFFFF00;

std::string Encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// 20 x 10: the left half opaque red, the right half fully transparent.
QImage HalfTransparent() {
    QImage image(20, 10, QImage::Format_ARGB32);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) image.setPixel(x, y, x < 10 ? kRed : 0x00000000);
    return image;
}

// An icon file around one PNG image.
std::string IconOf(const std::string& png, int size) {
    std::string ico;
    auto put = [&ico](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) ico += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(0, 2), put(1, 2), put(1, 2);
    put(static_cast<uint32_t>(size), 1), put(static_cast<uint32_t>(size), 1), put(0, 1), put(0, 1);
    put(1, 2), put(32, 2), put(static_cast<uint32_t>(png.size()), 4), put(22, 4);
    return ico + png;
}

// A 1 x 1 GIF of one white pixel (Qt reads GIF but does not write it).
const std::string kGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
    "\x21\xF9\x04\x00\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B",
    43);

uint32_t Le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

// A picture column's plain value read by hand: the 8-byte header, then a bitmap file.
struct StoredBitmap {
    explicit StoredBitmap(const std::string& plain) {
        if (plain.size() < 8 + 54 || Le(plain, 0, 2) != 1 || Le(plain, 2, 2) != 0x0100 ||
            Le(plain, 4, 4) != plain.size() - 8 || plain.compare(8, 2, "BM") != 0)
            return;
        Bmp = plain.substr(8);
        Width = static_cast<int>(Le(Bmp, 18, 4));
        Height = static_cast<int>(Le(Bmp, 22, 4));
        Bits = static_cast<int>(Le(Bmp, 28, 2));
        Offset = Le(Bmp, 10, 4);
    }
    // ARGB of a pixel (alpha 0xFF below 32 bits); rows are stored bottom-up.
    uint32_t Pixel(int x, int y) const {
        const size_t rowBytes = static_cast<size_t>((Width * Bits + 31) / 32 * 4);
        const size_t at = Offset + static_cast<size_t>(Height - 1 - y) * rowBytes + static_cast<size_t>(x * Bits / 8);
        const uint32_t rgb = Le(Bmp, at, 3);
        return (Bits == 32 ? static_cast<uint32_t>(static_cast<uint8_t>(Bmp[at + 3])) << 24 : 0xFF000000u) | rgb;
    }
    std::string Bmp;
    int Width = 0, Height = 0, Bits = 0;
    uint32_t Offset = 0;
};

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

class ImageContent : public vcltest::FormTest, public ::testing::WithParamInterface<db_test::Backend> {
protected:
    void SetUp() override {
        REQUIRE_BACKEND(GetParam());
        FormTest::SetUp();
        Form->SetBounds(0, 0, 320, 240);
        Data = std::make_unique<db_test::AnyDb>(GetParam(), Dir,
                                                "CREATE TABLE t (id {key}, g GRAPHIC); INSERT INTO t (id) VALUES (1);");
        Source.SetDataSet(&Table());
        Image = new TCDBImage(Form.get());
        Image->SetName("CDBImage1");
        Image->SetParent(Form.get());
        Image->SetBounds(10, 10, 120, 80);
        Image->SetColor(clYellow);
        Image->SetStretch(true);
        Image->SetCompressSource(&Brevix);
        Image->SetCompressionMethod(brevix::coLZH5);
        Image->SetDataSource(&Source);
        Image->SetDataField("g");
        Table().Open();
        ShowForm();
    }
    void TearDown() override {
        FormTest::TearDown();
        Clipboard()->Clear();
    }
    vcl::TDBDataSet& Table() { return Data->Table(); }
    // The column's plain value as the brevix tool expands it.
    std::string PlainByTool() {
        db_test::WriteFile(Dir.Path() + "stored.bvx", Data->Value("SELECT g FROM t WHERE id = 1"));
        EXPECT_EQ(db_test::RunTool("expand -f " + Dir.Path() + "stored.bvx -o " + Dir.Path() + "stored.bmp"), 0);
        return db_test::ReadFile(Dir.Path() + "stored.bmp");
    }
    // The grabbed colour at a fraction of the image's client area.
    QRgb Shown(const QImage& shot, double fx, double fy) {
        const QRect client = static_cast<QFrame*>(Image->Handle())->contentsRect();
        const QPoint at =
            client.topLeft() + QPoint(static_cast<int>(client.width() * fx), static_cast<int>(client.height() * fy));
        return shot.pixel(Image->Handle()->mapTo(Form->Handle(), at)) | 0xFF000000u;
    }

    db_test::TempDir Dir;
    std::unique_ptr<db_test::AnyDb> Data;
    brevix::TBrevix Brevix{nullptr};
    TDataSource Source{nullptr};
    TCDBImage* Image = nullptr;
};

INSTANTIATE_FOR_BACKENDS(ImageContent);

TEST_P(ImageContent, APictureThatIsNoBitmapIsStoredAsOneWithItsTransparency) {
    enum How { LoadedIntoTheControl, AssignedToTheField, PastedWithCtrlV };
    struct Case {
        const char* label;
        How how;
        std::string file;  // name in the test folder
        std::string bytes;
        int width, bits;
        uint32_t left, right;  // stored pixels at (2, 0) and (width - 2, 0)
        int tolerance;
    };
    const std::string png = Encoded(HalfTransparent(), "PNG");
    QImage blue(16, 16, QImage::Format_RGB32);
    blue.fill(kBlue);
    const Case cases[] = {
        {"PNG loaded", LoadedIntoTheControl, "half.png", png, 20, 32, kRed, 0x00000000, 0},
        {"PNG assigned", AssignedToTheField, "half.png", png, 20, 32, kRed, 0x00000000, 0},
        {"icon loaded", LoadedIntoTheControl, "half.ico", IconOf(png, 20), 20, 32, kRed, 0x00000000, 0},
        {"icon assigned", AssignedToTheField, "half.ico", IconOf(png, 20), 20, 32, kRed, 0x00000000, 0},
        {"JPEG loaded", LoadedIntoTheControl, "blue.jpg", Encoded(blue, "JPEG"), 16, 24, kBlue, kBlue, 6},
        {"GIF loaded", LoadedIntoTheControl, "white.gif", kGif, 1, 24, 0xFFFFFFFF, 0xFFFFFFFF, 0},
        {"transparent picture pasted", PastedWithCtrlV, "", "", 20, 32, kRed, 0x00000000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.how == PastedWithCtrlV) {
            QGuiApplication::clipboard()->setImage(HalfTransparent());
            Click(Image, 5, 5);
            Key(Qt::Key_V, Qt::ControlModifier);
        } else {
            db_test::WriteFile(Dir.Path() + c.file, c.bytes);
            TPicture picture;
            picture.LoadFromFile(Dir.Path() + c.file);
            ASSERT_EQ(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
            Table().Edit();
            if (c.how == LoadedIntoTheControl) Image->Picture()->LoadFromFile(Dir.Path() + c.file);
            else Image->CompressedField()->Assign(picture);
        }
        ASSERT_EQ(Table().State(), vcl::dsEdit);
        Table().Post();

        const StoredBitmap stored(PlainByTool());
        ASSERT_FALSE(stored.Bmp.empty()) << "the column holds no picture";
        EXPECT_EQ(stored.Width, c.width);
        EXPECT_EQ(stored.Bits, c.bits);
        EXPECT_TRUE(Near(stored.Pixel(std::min(2, c.width - 1), 0), c.left, c.tolerance))
            << std::hex << stored.Pixel(2, 0);
        EXPECT_TRUE(Near(stored.Pixel(c.width - 1 - std::min(1, c.width - 1), 0), c.right, c.tolerance))
            << std::hex << stored.Pixel(c.width - 2, 0);

        // Read back, the transparent half shows the control's colour.
        Table().Close();
        Table().Open();
        const QImage shot =
            SavePng(std::string("image-content-") + (GetParam() == db_test::Backend::Pg ? "pg-" : "sqlite-") +
                    (c.file.empty() ? "pasted" : c.file));
        if (c.right == 0x00000000) {
            EXPECT_EQ(Shown(shot, 0.25, 0.5), kRed);
            EXPECT_EQ(Shown(shot, 0.75, 0.5), kYellow);
        }
    }
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST(RasterImage, AForgedSizeIsRefusedBeforeDecoding) {
    // A PNG header claiming 100000 x 100000 pixels, and data that is no picture at all.
    std::string png = Encoded(HalfTransparent(), "PNG");
    png.replace(16, 8, std::string("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8));
    for (const std::string& bytes : {png, std::string("GIF89a\xFF\xFF\xFF\xFF", 10), std::string("not a picture")}) {
        TPicture picture;
        db_test::TempDir dir;
        db_test::WriteFile(dir.Path() + "forged.png", bytes);
        EXPECT_THROW(picture.LoadFromFile(dir.Path() + "forged.png"), EInvalidGraphic);
        EXPECT_EQ(picture.Graphic(), nullptr);
    }
}

}  // namespace
