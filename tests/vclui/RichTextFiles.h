// Files and programs for the rich-text tests: fixtures, scratch files, and other
// programs run on them.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/Files.h"
#include "support/TempDir.h"

namespace brevix::test {

inline std::string ReadFixture(const std::string& name) {
    return ReadFile(std::string(BREVIX_TEST_DATA_DIR) + "/richtext/" + name);
}

// Runs a shell command; its standard output, and whether it exited with 0.
inline bool RunCommand(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return false;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    return pclose(pipe) == 0;
}

}  // namespace brevix::test
