// Where the key comes from: BREVIX_KEY, --key-file FILE or the terminal (-k). Never from
// the command line itself, and it is never printed.
#pragma once

#include <cstdint>
#include <string>

#include "CommandLine.h"

namespace brevix::cli {

// A 32-bit key written in decimal (-2147483648 to 4294967295) or as 0x followed by up to
// eight hex digits, with blanks around it allowed. 0 is refused: it would mean "no key".
// Returns false for anything else.
bool ParseKey(const std::string& text, int32_t& key);

// The key for this command line, or 0 when none was given. Raises UsageError for a key that
// is not valid or a terminal that cannot be asked, FileError for a key file that cannot be read.
int32_t ObtainKey(const Options& options);

}  // namespace brevix::cli
