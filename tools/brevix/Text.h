// Showing bytes that come from outside (file and entry names) safely on a terminal or in JSON.
#pragma once

#include <string>

namespace brevix::cli {

// Valid UTF-8 stays as it is; control characters (C0, DEL, C1) become \n, \t, \xHH or
// \u00HH, and bytes that are not UTF-8 become \xHH, so a name can never drive the terminal.
std::string Printable(const std::string& bytes);

// The body of a JSON string (without quotes). Bytes that are not UTF-8 become U+FFFD;
// ValidUtf8 tells whether that happened.
std::string JsonString(const std::string& bytes);
bool ValidUtf8(const std::string& bytes);

// The bytes as lower-case hex digits, two per byte.
std::string Hex(const std::string& bytes);

}  // namespace brevix::cli
