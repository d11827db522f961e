// Any graphic as a bitmap, and bitmaps whose fourth bytes carry transparency. A picture
// column holds bitmaps only, so an icon (or another registered graphic) becomes one
// before it is stored; transparent pixels are kept as 32-bit alpha, never flattened.
#pragma once

#include "vclui/Export.h"
#include "vclui/GraphicsTypes.h"

namespace vcl {

class TBitmap;
class TGraphic;

// A copy of a bitmap; the image of an icon or an image file (PNG, JPEG, GIF) with its transparency (32 bits); any other
// graphic drawn over white at its own size (24 bits). An empty graphic gives an empty bitmap.
VCLUI_API void GraphicToBitmap(const TGraphic& Graphic, TBitmap& Bitmap);

// A 32-bit bitmap keeps its fourth bytes as stored; most writers leave them 0 and mean
// nothing by them. They are taken as transparency when any of them is not 0.
VCLUI_API bool HasAlpha(const TBitmap& Bitmap);

// Bitmap drawn over a background colour: transparent pixels show the colour. Flat is a
// 24-bit bitmap of the same size.
VCLUI_API void FlattenBitmap(const TBitmap& Bitmap, TColor Background, TBitmap& Flat);

}  // namespace vcl
