// Lengths in rich text are twips (1/1440 inch); the document lays out in pixels of
// 1/96 inch, so one pixel is 15 twips.
#pragma once

#include <algorithm>
#include <cmath>

namespace vcl {

constexpr double kTwipsPerPixel = 15.0;
constexpr int kMaxTwips = 31680;  // 22 inches: wider than any page

inline double TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }

inline int PixelsToTwips(double pixels) {
    if (!std::isfinite(pixels)) return 0;
    return static_cast<int>(std::lround(std::clamp(pixels * kTwipsPerPixel, -double(kMaxTwips), double(kMaxTwips))));
}

}  // namespace vcl
