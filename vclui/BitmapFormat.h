// The Windows bitmap file image: reading every common variant and writing the one form
// that every reader understands.
//
// Read: the 14-byte file header (or none, as in BITMAP resources), the 12-byte core
// header, the 40-byte info header and its longer successors; 1, 4, 8, 16, 24 and 32 bits
// per pixel; colour tables; bottom-up and top-down rows; bit-field masks; RLE4 and RLE8.
// Written: file header, 40-byte info header, colour table or masks, uncompressed rows
// bottom-up.
//
// The pixels live in a QImage: Indexed8 for 1, 4 and 8 bits (the colour table padded to
// the depth's full size, so any stored index has a colour), ARGB32 for 32 bits (the
// fourth byte kept as it was stored, not as transparency) and RGB32 otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>

#include "vcl/Streams.h"
#include "vclui/Export.h"
#include "vclui/Graphics.h"

namespace vcl {

enum TPixelFormat : uint8_t { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };

// Bits per pixel a format is stored with; pfDevice and pfCustom are stored as 24.
VCLUI_API int BitsPerPixel(TPixelFormat Format);
inline bool IsIndexed(TPixelFormat Format) { return Format == pf1bit || Format == pf4bit || Format == pf8bit; }

// A decoded bitmap with the header values that a faithful rewrite needs.
struct VCLUI_API TDibData {
    QImage Pixels;  // null for an empty bitmap
    TPixelFormat PixelFormat = pfDevice;
    std::vector<TPaletteEntry> Colors;  // the stored colour table (indexed formats)
    int32_t XPelsPerMeter = 0;
    int32_t YPelsPerMeter = 0;
    uint32_t ClrImportant = 0;
    bool ClrUsedGiven = false;   // biClrUsed held the table size rather than 0
    bool SizeImageGiven = true;  // biSizeImage held the pixel data size rather than 0
};

// Largest number of pixels a bitmap may have: larger images are refused before any
// memory is taken for them. 64 Mi pixels (a quarter GiB as 32-bit pixels).
inline constexpr int64_t kDefaultMaxBitmapPixels = int64_t{1} << 26;

// Reads a bitmap at the stream's position. With FileHeader false the data starts at the
// info header (the form of BITMAP resources). No bytes left reads as an empty bitmap.
// Raises EInvalidGraphic for data it cannot read, never reading or allocating beyond
// what the stream holds and MaxPixels allows. Leaves the stream after the bitmap.
VCLUI_API TDibData ReadDib(TStream& Stream, bool FileHeader, int64_t MaxPixels = kDefaultMaxBitmapPixels);

// Writes Dib at the stream's position; an empty bitmap writes nothing.
VCLUI_API void WriteDib(TStream& Stream, const TDibData& Dib, bool FileHeader = true);

}  // namespace vcl
