// Keys and method names as people type them: the tool, the SQL functions and the notes
// program read them alike.
#pragma once

#include <cstdint>
#include <string>

#include "core/Types.h"

namespace brevix::values {

// The text without the blanks, tabs and line ends around it.
std::string Trimmed(const std::string& text);

// A 32-bit key written in decimal (-2147483648 to 4294967295) or as 0x followed by up to
// eight hex digits, with blanks around it allowed. 0 is refused: it would mean "no key".
// Returns false for anything else.
bool ParseKey(const std::string& text, int32_t& key);

// What a valid key looks like, for the message that refuses one. It never shows the key.
inline constexpr const char* kKeyForm = "not a valid key (a nonzero 32-bit integer, decimal or 0x-hex)";

// A method's typed name (none, rle, lzh, lh5) or its stored identifier (NON, RLE, LZH,
// LH5), in any case. An application's own method has neither.
bool MethodByName(const std::string& name, TCodingMethod& method);

// The typed names as a message lists them: "none, rle, lzh or lh5".
std::string TypedMethodNames();

// A level's typed name (reference, fastest, fast, normal, max), in any case.
bool LevelByName(const std::string& name, TCompressionLevel& level);

// The typed level names as a message lists them: "reference, fastest, fast, normal or max".
std::string TypedLevelNames();

}  // namespace brevix::values
