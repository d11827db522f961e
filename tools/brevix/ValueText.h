// Keys and method names as people type them, shared by the tool and the SQL functions.
#pragma once

#include <cstdint>
#include <string>

#include "core/Types.h"

namespace brevix::cli {

// The text without the blanks, tabs and line ends around it.
std::string Trimmed(const std::string& text);

// A 32-bit key written in decimal (-2147483648 to 4294967295) or as 0x followed by up to
// eight hex digits, with blanks around it allowed. 0 is refused: it would mean "no key".
// Returns false for anything else.
bool ParseKey(const std::string& text, int32_t& key);

// none, rle, lzh, lh5 (any case) and the stored identifiers NON, RLE, LZH, LH5.
bool MethodByName(const std::string& name, TCodingMethod& method);

}  // namespace brevix::cli
