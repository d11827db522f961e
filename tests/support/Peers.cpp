/*
 * Asks the shell whether a tool can be found, and the environment whether this is a CI run.
 */
#include "support/Peers.h"

#include <cstdlib>
#include <string>

namespace brevix::test {

bool HavePeer(const char* tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

bool InCI() {
    const char* ci = std::getenv("CI");
    // Only the exact text "true" counts; an unset variable or "1" gives false.
    return ci != nullptr && std::string(ci) == "true";
}

}  // namespace brevix::test
