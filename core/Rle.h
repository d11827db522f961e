// The run-length coder and its format's one special byte.
#pragma once

#include <cstdint>

namespace brevix {

class TCodingEngine;

constexpr uint8_t kRLEMarker = 0x94;

void CompressRLE(TCodingEngine& engine);
void ExpandRLE(TCodingEngine& engine, int32_t expectedSize);

}  // namespace brevix
