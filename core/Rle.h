// The run-length format's one special byte.
#pragma once

#include <cstdint>

namespace brevix {

constexpr uint8_t kRLEMarker = 0x94;

}  // namespace brevix
