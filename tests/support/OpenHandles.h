// Counts this process's open file descriptors, to show that an operation closed
// everything it opened, whichever way it ended.
#pragma once

namespace brevix::test {

int OpenHandles();

}  // namespace brevix::test
