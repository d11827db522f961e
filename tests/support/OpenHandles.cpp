/*
 * Counts the entries of /proc/self/fd, giving 0 if it cannot be opened.
 */
#include "support/OpenHandles.h"

#include <dirent.h>

namespace brevix::test {

int OpenHandles() {
    int n = 0;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        while (::readdir(d) != nullptr) ++n;
        ::closedir(d);
    }
    return n;
}

}  // namespace brevix::test
