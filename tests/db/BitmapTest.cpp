// Bitmaps in and out of compressed fields: the picture header in picture columns, the
// bitmap alone elsewhere, and a header recognised in any column on the way out.
#include <gtest/gtest.h>

#include <cstring>

// The compression headers come before Qt's, whose keyword macros they would not survive.
#include "CompressedDb.h"
#include <QImage>
#include "db/GraphicBlobHeader_p.h"
#include "vclui/Bitmap.h"
#include "vclui/Picture.h"

using namespace brevix;
using namespace db_test;

namespace {

// Red follows x and green follows y, so swapped rows or columns show up in a comparison. At the
// default size they reach 39 * 6 = 234 and 29 * 8 = 232, within a byte; x * y reaches 1131 and is
// cut to its low byte.
std::unique_ptr<vcl::TBitmap> Sample(int width = 40, int height = 30) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xFF));
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->FromImage(image);
    return bitmap;
}

std::string BitmapBytes(const vcl::TBitmap& bitmap) {
    vcl::TMemoryStream stream;
    bitmap.SaveToStream(stream);
    return brevix::test::Contents(stream);
}

// Copies the struct's memory, so the fields stand in the machine's byte order. The defaults
// describe a valid header; the parameters let a test spoil one field at a time.
std::string Header(int32_t imageBytes, uint16_t count = 1, uint16_t kind = 0x0100) {
    TGraphicBlobHeader header{count, kind, imageBytes};
    std::string bytes(sizeof header, '\0');
    std::memcpy(bytes.data(), &header, sizeof header);
    return bytes;
}

}  // namespace

TEST_P(CompressedTable, BitmapsGoInWithAHeaderOnlyInPictureColumns) {
    auto bitmap = Sample();
    const std::string image = BitmapBytes(*bitmap);
    // Field b appears twice with different types, which shows that the type decides about the
    // header and not the column.
    struct {
        TCBlobField* Field;
        vcl::TFieldType Type;
        bool WithHeader;
    } cases[] = {
        {b, vcl::ftBlob, false}, {m, vcl::ftMemo, false}, {g, vcl::ftGraphic, true}, {b, vcl::ftTypedBinary, true}};
    for (auto& c : cases) {
        SCOPED_TRACE(vcl::FieldTypeName(c.Type));
        c.Field->SetBlobType(c.Type);
        // The size in the header counts the bitmap's bytes alone, without the header itself.
        const std::string plain = c.WithHeader ? Header(static_cast<int32_t>(image.size())) + image : image;
        Table().Edit();
        c.Field->Assign(*bitmap);
        vcl::TMemoryStream value;
        c.Field->SaveToStream(value);
        EXPECT_EQ(brevix::test::Contents(value), plain);
        EXPECT_TRUE(m->Transliterate());
        Table().Post();
        // Header and bitmap are compressed together as one value.
        EXPECT_EQ(Stored(c.Field->FieldName()), Compressed(plain, coLZH5));

        vcl::TBitmap back;
        back.Assign(*c.Field);
        EXPECT_EQ(back.ToImage(), bitmap->ToImage());
        vcl::TPicture picture;
        picture.Assign(*c.Field);
        // Stops the test before the next line would use a null pointer.
        ASSERT_NE(picture.Bitmap(), nullptr);
        EXPECT_EQ(picture.Bitmap()->ToImage(), bitmap->ToImage());
    }
}

TEST_P(CompressedTable, PicturesHoldingBitmapsGoInAsBitmaps) {
    auto bitmap = Sample(7, 5);
    vcl::TPicture picture;
    picture.SetBitmap(bitmap.get());
    Table().Edit();
    g->Assign(picture);
    const std::string image = BitmapBytes(*bitmap);
    // Read while the record is still being edited: the value must equal what assigning the bitmap
    // directly gives.
    EXPECT_EQ(g->AsString(), Header(static_cast<int32_t>(image.size())) + image);
    vcl::TPicture back;
    back.Assign(*g);
    EXPECT_EQ(back.Bitmap()->ToImage(), bitmap->ToImage());
}

TEST_P(CompressedTable, OnlyAMatchingHeaderIsSkipped) {
    const std::string image = BitmapBytes(*Sample(9, 9));
    const auto size = static_cast<int32_t>(image.size());
    // A valid header is skipped in any column; one that does not describe the rest is
    // taken as bitmap data, which then is no bitmap.
    const std::pair<std::string, bool> values[] = {
        {Header(size) + image, true},
        {image, true},
        {Header(size + 1) + image, false},
        {Header(size, 2) + image, false},
        {Header(size, 1, 0x0200) + image, false},
    };
    // The declared size must equal the bytes that follow exactly. One byte more, a count of 2 or a
    // kind of 0x0200 is enough for the header to be read as the start of a bitmap, which raises.
    for (const auto& [plain, readable] : values) {
        // The casts give both pointers one type, which the braced list needs.
        for (TCBlobField* field : {static_cast<TCBlobField*>(b), static_cast<TCBlobField*>(g)}) {
            Table().Edit();
            field->SetAsString(plain);
            Table().Post();
            vcl::TBitmap back;
            if (readable) {
                back.Assign(*field);
                EXPECT_EQ(back.Width(), 9);
            } else {
                EXPECT_THROW(back.Assign(*field), vcl::Exception);
            }
        }
    }
    // An empty value gives an empty bitmap.
    Table().Edit();
    // Nothing is posted here, so the bitmap is read from the cleared value of a record in edit.
    b->Clear();
    vcl::TBitmap empty;
    empty.Assign(*b);
    EXPECT_TRUE(empty.Empty());
}
