// The designer's commands, from the command line.
#pragma once

#include <string>
#include <vector>

namespace designer {

// Runs the command the arguments name; returns the exit status (0 done, 1 failed, 2 usage).
int Run(const std::vector<std::string>& Args);

}  // namespace designer
