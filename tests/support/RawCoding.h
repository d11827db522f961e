// Coding runs through the component with no header and no output limit: the coded
// bytes of a method alone.
#pragma once

#include <cstdint>
#include <string>

#include "core/Types.h"

namespace brevix::test {

// The coded form of `input`, scrambled under `key` when it is not 0. Data that does
// not shrink is coded too.
std::string RawCode(TCodingMethod method, const std::string& input, int32_t key = 0);

// Expands coded data to `size` bytes (the size is not used by store and RLE),
// unscrambling under `key` when it is not 0. `checksum`, when given, receives the byte
// sum of the output.
std::string RawExpand(TCodingMethod method, const std::string& coded, int32_t size, int32_t key = 0,
                      int32_t* checksum = nullptr);

}  // namespace brevix::test
