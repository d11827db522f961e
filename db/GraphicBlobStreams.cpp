/*
 * Frames a bitmap with a header that records its size, and on reading decides from the bytes alone
 * whether one is there.
 */
#include "db/GraphicBlobStreams_p.h"

#include "db/GraphicBlobHeader_p.h"
#include "vclui/Bitmap.h"

namespace brevix {

void WriteGraphicBlob(vcl::TStream& Stream, const vcl::TBitmap& Bitmap, bool WithHeader) {
    if (!WithHeader) {
        Bitmap.SaveToStream(Stream);
        return;
    }
    TGraphicBlobHeader header{kGraphicBlobCount, kGraphicBlobKind, 0};
    // The size is known only after saving, so a zero holds its place until the rewrite below.
    Stream.WriteBuffer(&header, sizeof header);
    Bitmap.SaveToStream(Stream);
    header.ImageBytes = static_cast<int32_t>(Stream.Position() - static_cast<int64_t>(sizeof header));
    Stream.SetPosition(0);
    Stream.WriteBuffer(&header, sizeof header);
}

void ReadGraphicBlob(vcl::TStream& Stream, vcl::TBitmap& Bitmap) {
    const int64_t size = Stream.Size();
    if (size >= static_cast<int64_t>(sizeof(TGraphicBlobHeader))) {
        TGraphicBlobHeader header{};
        Stream.ReadBuffer(&header, sizeof header);
        // The size must match exactly: a 1008-byte value needs ImageBytes 1000. Otherwise these
        // eight bytes belong to the bitmap, hence the rewind.
        const bool valid = header.Count == kGraphicBlobCount && header.Kind == kGraphicBlobKind &&
                           header.ImageBytes == size - static_cast<int64_t>(sizeof header);
        if (!valid) Stream.SetPosition(0);
    }
    Bitmap.LoadFromStream(Stream);
}

}  // namespace brevix
