// Bitmaps in and out of a compressed field. Picture columns (ftGraphic, ftTypedBinary)
// put a small header before the bitmap; reading skips a valid header in any column.
#include "db/CBlobField.h"
#include "db/CBlobStream.h"
#include "db/GraphicBlobStreams_p.h"

namespace brevix {

void TCBlobField::LoadBitmap(const vcl::TBitmap& Bitmap) {
    TCBlobStream stream(this, vcl::bmWrite);
    WriteGraphicBlob(stream, Bitmap, DataType() == vcl::ftGraphic || DataType() == vcl::ftTypedBinary);
    stream.Close();
}

void TCBlobField::SaveBitmap(vcl::TBitmap& Bitmap) const {
    TCBlobStream stream(const_cast<TCBlobField*>(this), vcl::bmRead);
    ReadGraphicBlob(stream, Bitmap);
    stream.Close();
}

}  // namespace brevix
