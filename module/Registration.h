// What the packages put on a design environment's palette.
#pragma once

namespace brevix {

// The one palette page of every component of both packages.
inline constexpr const char* kPalettePage = "Brevix";

namespace compression {
// Puts TBrevix on the palette page.
void Register();
}  // namespace compression

}  // namespace brevix
