// A bitmap written to and read from the plain value of a blob column: picture columns
// put the 8-byte picture header before the bitmap; reading skips a valid header in any
// column.
#pragma once

#include "db/Export.h"

namespace vcl {
class TBitmap;
class TStream;
}  // namespace vcl

namespace brevix {

// Writes the bitmap at the stream's start, after a header when WithHeader.
BREVIXDB_API void WriteGraphicBlob(vcl::TStream& Stream, const vcl::TBitmap& Bitmap, bool WithHeader);
// Loads the bitmap from a whole value read from its start.
BREVIXDB_API void ReadGraphicBlob(vcl::TStream& Stream, vcl::TBitmap& Bitmap);

}  // namespace brevix
