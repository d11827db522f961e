// What happens to a file that is already where output goes: -f replaces it, --keep leaves
// it, on a terminal the person is asked, and otherwise it is refused.
#pragma once

#include <string>

#include "CommandLine.h"

namespace brevix::cli {

enum class ExistingFile {
    Replace,  // write over it
    Keep,     // leave it as it is (--keep, or the answer on the terminal was no)
    Refuse,   // leave it and report a failure: nobody could be asked
};

// Whether path names something that output would replace (a link counts, even a dangling one).
bool OutputExists(const std::string& path);

ExistingFile DecideExisting(const std::string& path, const Options& options);

// The message for a refused file.
inline const char* kExistsMessage = "already exists; not replaced (-f replaces it)";

}  // namespace brevix::cli
