// The designer's commands, from the command line.
#pragma once

#include <string>
#include <vector>

namespace designer {

// What a command line asks for, read before any window system is touched, so that help
// and usage mistakes need no display.
struct TCommandLine {
    // Set when the line is already answered (help printed, or a usage mistake reported):
    // the exit status to end with.
    int Finished = -1;
    // Whether the command opens the designer window (new or edit without commands).
    bool NeedsWindow = false;
    std::vector<std::string> Args;
};

TCommandLine ParseCommandLine(const std::vector<std::string>& Args);

// Runs the command the arguments name; returns the exit status (0 done, 1 failed, 2 usage).
// Needs a QApplication.
int Run(const std::vector<std::string>& Args);

}  // namespace designer
