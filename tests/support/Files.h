// Whole files in and out of strings.
#pragma once

#include <string>

namespace brevix::test {

// Raises std::runtime_error when the file cannot be opened, so that a missing file is
// never mistaken for an empty one.
std::string ReadFile(const std::string& path);

// Creates the folders on the way and replaces what was there.
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace brevix::test
