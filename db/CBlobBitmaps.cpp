// Bitmaps in and out of a compressed field. Picture columns (ftGraphic, ftTypedBinary)
// put a small header before the bitmap; reading skips a valid header in any column.
#include "db/CBlobField.h"
#include "db/CBlobStream.h"
#include "db/GraphicBlobHeader.h"
#include "vclui/Bitmap.h"

namespace brevix {

void TCBlobField::LoadBitmap(const vcl::TBitmap& Bitmap) {
    TCBlobStream stream(this, vcl::bmWrite);
    if (DataType() == vcl::ftGraphic || DataType() == vcl::ftTypedBinary) {
        TGraphicBlobHeader header{kGraphicBlobCount, kGraphicBlobKind, 0};
        stream.WriteBuffer(&header, sizeof header);
        Bitmap.SaveToStream(stream);
        header.ImageBytes = static_cast<int32_t>(stream.Position() - static_cast<int64_t>(sizeof header));
        stream.SetPosition(0);
        stream.WriteBuffer(&header, sizeof header);
    } else {
        Bitmap.SaveToStream(stream);
    }
    stream.Close();
}

void TCBlobField::SaveBitmap(vcl::TBitmap& Bitmap) const {
    TCBlobStream stream(const_cast<TCBlobField*>(this), vcl::bmRead);
    const int64_t size = stream.Size();
    if (size >= static_cast<int64_t>(sizeof(TGraphicBlobHeader))) {
        TGraphicBlobHeader header{};
        stream.ReadBuffer(&header, sizeof header);
        const bool valid = header.Count == kGraphicBlobCount && header.Kind == kGraphicBlobKind &&
                           header.ImageBytes == size - static_cast<int64_t>(sizeof header);
        if (!valid) stream.SetPosition(0);
    }
    Bitmap.LoadFromStream(stream);
    stream.Close();
}

}  // namespace brevix
