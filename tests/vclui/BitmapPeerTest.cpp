// ImageMagick as the independent reader and writer: its bitmaps load here with the pixels
// it reads itself, and ours load there with ours.
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <gtest/gtest.h>
#include <unistd.h>

#include "GraphicsTestSupport.h"
#include "support/TempDir.h"
#include "vclui/Bitmap.h"

using namespace vcl;
using namespace graphicstest;

namespace {

// googletest builds a new fixture for every test, so each one starts with its own directory and
// source picture.
class BitmapPeer : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = Temp.Path();
        // Odd sizes, so rows need padding; a gradient and a few solid blocks.
        Source = QImage(37, 23, QImage::Format_RGB32);
        // The factors keep every channel within 0 to 255 at this size: red ends at 36 * 7 = 252,
        // green at 22 * 11 = 242, and blue falls no lower than 255 - 108 - 44 = 103. Red fixes x
        // and green fixes y, so no two gradient pixels share a colour and the palette formats have
        // to reduce them.
        for (int y = 0; y < Source.height(); ++y)
            for (int x = 0; x < Source.width(); ++x) Source.setPixel(x, y, qRgb(x * 7, y * 11, 255 - x * 3 - y * 2));
        QPainter p(&Source);
        p.fillRect(3, 3, 8, 5, QColor(255, 255, 0));
        p.fillRect(20, 10, 9, 9, QColor(0, 0, 0));
        // The painter has to let go of the image before it is saved.
        p.end();
        SourcePng = Dir / "source.png";
        ASSERT_TRUE(Source.save(QString::fromStdString(SourcePng.string()), "PNG"));
    }

    // Runs ImageMagick with arguments that are all file names of our own or fixed words.
    static void Magick(const std::string& args) {
        std::ostringstream text;
        text << BREVIX_IMAGEMAGICK << ' ' << args << " 2>&1";
        const std::string command = text.str();
        // A fatal assertion returns from the function it stands in, so Magick has to return void.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The pixels as ImageMagick reads the file.
    QImage MagickPixels(const std::filesystem::path& file) {
        const std::filesystem::path ppm = Dir / "reference.ppm";
        std::ostringstream args;
        args << "'" << file.string() << "' -alpha off -depth 8 '" << ppm.string() << "'";
        Magick(args.str());
        QImage image(QString::fromStdString(ppm.string()), "PPM");
        return image.convertToFormat(QImage::Format_RGB32);
    }

    brevix::test::TempDir Temp;
    std::filesystem::path Dir;
    std::filesystem::path SourcePng;
    QImage Source;
};

}  // namespace

TEST_F(BitmapPeer, BitmapsWrittenByImageMagickLoadWithItsPixels) {
    struct Case {
        const char* Options;  // ending in the output coder, which the file name follows
        TPixelFormat Format;
    };
    // The coder prefix chooses the bitmap variant, since the file is called theirs.bmp in every
    // case. 200 colours are too many for 4 bits, which makes those cases 8-bit.
    const Case cases[] = {
        {"-type bilevel BMP3:", pf1bit},
        {"-colors 16 BMP3:", pf4bit},
        {"-colors 200 BMP3:", pf8bit},
        {"-colors 200 -compress RLE BMP3:", pf8bit},
        {"-type truecolor BMP3:", pf24bit},
        {"-type truecolor BMP:", pf24bit},
        {"-type truecolormatte BMP:", pf32bit},
        {"-define bmp:subtype=RGB565 BMP:", pf16bit},
        {"-define bmp:subtype=RGB555 BMP:", pf15bit},
        {"-colors 16 BMP2:", pf4bit},
        {"-type truecolor BMP2:", pf24bit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Options);
        const std::filesystem::path file = Dir / "theirs.bmp";
        std::ostringstream args;
        args << "'" << SourcePng.string() << "' " << c.Options << file.string();
        Magick(args.str());
        // A new bitmap for each case, so the format checked below comes from the file and not from
        // the case before.
        TBitmap bitmap;
        bitmap.LoadFromFile(file.string());
        EXPECT_EQ(bitmap.PixelFormat(), c.Format);
        EXPECT_EQ(FirstDifference(bitmap.ToImage(), MagickPixels(file)), "");
    }
}

TEST_F(BitmapPeer, OurBitmapsOfEveryFormatLoadInImageMagick) {
    for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit}) {
        SCOPED_TRACE(static_cast<int>(format));
        TBitmap bitmap;
        bitmap.FromImage(Source);
        bitmap.SetPixelFormat(format);
        const std::filesystem::path file = Dir / "ours.bmp";
        bitmap.SaveToFile(file.string());
        // The reference is the bitmap after conversion, not Source, because the smaller formats
        // have already lost colours by then.
        EXPECT_EQ(FirstDifference(MagickPixels(file), bitmap.ToImage()), "");
        // Only these two formats store a full 8 bits per channel, so only they can be held against
        // the source itself.
        if (format == pf24bit || format == pf32bit) {
            EXPECT_EQ(FirstDifference(bitmap.ToImage(), Source), "") << "true colour keeps every pixel";
        }
    }
}
