// Bitmaps and pictures in the dataset's own (uncompressed) blob fields, the same way the
// compressed fields hold them: a picture control bound to a column that is not stored
// compressed shows and stores its bitmap too.
#include "db/GraphicBlobStreams_p.h"
#include "vcldb/BlobField.h"
#include "vcldb/BlobStream.h"
#include "vclui/Bitmap.h"
#include "vclui/GraphicBitmaps.h"
#include "vclui/Picture.h"

namespace brevix {

namespace {

bool PictureColumn(const vcl::TBlobField& Field) {
    return Field.DataType() == vcl::ftGraphic || Field.DataType() == vcl::ftTypedBinary;
}

void Store(vcl::TBlobField& Field, const vcl::TBitmap& Bitmap) {
    vcl::TBlobStream stream(&Field, vcl::bmWrite);
    WriteGraphicBlob(stream, Bitmap, PictureColumn(Field));
    stream.Close();
}

void Load(const vcl::TBlobField& Field, vcl::TBitmap& Bitmap) {
    vcl::TBlobStream stream(const_cast<vcl::TBlobField*>(&Field), vcl::bmRead);
    ReadGraphicBlob(stream, Bitmap);
}

const bool registered = [] {
    vcl::TBlobField::RegisterAssignFrom([](vcl::TBlobField& Field, const vcl::TPersistent& Source) {
        const vcl::TGraphic* graphic = dynamic_cast<const vcl::TGraphic*>(&Source);
        if (const auto* picture = dynamic_cast<const vcl::TPicture*>(&Source)) graphic = picture->Graphic();
        if (const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(graphic)) {
            Store(Field, *bitmap);
            return true;
        }
        if (graphic == nullptr || graphic->Empty()) return false;
        // The column holds bitmaps: any other picture is stored as one.
        vcl::TBitmap converted;
        vcl::GraphicToBitmap(*graphic, converted);
        Store(Field, converted);
        return true;
    });
    vcl::TBlobField::RegisterAssignTo([](const vcl::TBlobField& Field, vcl::TPersistent& Dest) {
        if (auto* bitmap = dynamic_cast<vcl::TBitmap*>(&Dest)) {
            Load(Field, *bitmap);
            return true;
        }
        if (auto* picture = dynamic_cast<vcl::TPicture*>(&Dest)) {
            vcl::TBitmap bitmap;
            Load(Field, bitmap);
            picture->SetBitmap(&bitmap);
            return true;
        }
        return false;
    });
    return true;
}();

}  // namespace

}  // namespace brevix
