// Small pictures drawn for the sample notes, one per note.
#pragma once

#include <memory>

#include "vclui/Bitmap.h"

namespace notes {

inline constexpr int kPictureWidth = 144;
inline constexpr int kPictureHeight = 108;

// Drawing number No (0 to 5; others wrap): a loaf, a coast, a plan of boxes, garden
// beds, a bar chart, a house. True colour, kPictureWidth x kPictureHeight.
std::unique_ptr<vcl::TBitmap> SamplePicture(int No);

}  // namespace notes
