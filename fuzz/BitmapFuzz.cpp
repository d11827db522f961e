// TBitmap::LoadFromStream over arbitrary bytes: damaged data must raise EInvalidGraphic,
// never crash, hang or allocate beyond the pixel limit; what loads must save and load
// again to the same pixels.
//
// Layout: option byte (bit 0: the data has no file header, as in BITMAP resources),
// then the bitmap bytes.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "vclui/Bitmap.h"
#include "vclui/BitmapFormat.h"

using namespace brevix::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A megapixel is room for every layout while keeping each run small.
    vcl::TBitmap::MaxPixels = int64_t{1} << 20;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const bool resourceForm = (in.Byte() & 1) != 0;
    vcl::TMemoryStream source;
    LoadBytes(source, in.Rest(), in.RestSize());

    vcl::TBitmap bitmap;
    try {
        if (resourceForm) {
            vcl::TDibData dib = vcl::ReadDib(source, false, vcl::TBitmap::MaxPixels);
            vcl::TMemoryStream file;
            vcl::WriteDib(file, dib, true);
            file.SetPosition(0);
            bitmap.LoadFromStream(file);
        } else {
            bitmap.LoadFromStream(source);
        }
    } catch (const vcl::EInvalidGraphic&) {
        return 0;
    }
    Check(source.Position() <= source.Size(), "reader left the stream past its end");
    Check(static_cast<int64_t>(bitmap.Width()) * bitmap.Height() <= vcl::TBitmap::MaxPixels,
          "bitmap larger than the limit");

    vcl::TMemoryStream saved;
    bitmap.SaveToStream(saved);
    saved.SetPosition(0);
    vcl::TBitmap again;
    again.LoadFromStream(saved);
    Check(again.PixelFormat() == bitmap.PixelFormat(), "pixel format changed by saving");
    Check(again.StoredPixels() == bitmap.StoredPixels(), "pixels changed by saving");
    Check(saved.Position() == saved.Size(), "saved bitmap not read to its end");
    return 0;
}
