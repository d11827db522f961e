// brevix hands the db commands to brevix-db, installed next to it.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Commands.h"
#include "Messages.h"

namespace brevix::cli {

int RunDbCommand(const Options& /*options*/, char** argv) {
    std::string self(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size());
    if (length <= 0 || static_cast<size_t>(length) >= self.size())
        throw FileError("/proc/self/exe", "cannot find where brevix is installed");
    self.resize(static_cast<size_t>(length));
    const std::string program = self.substr(0, self.rfind('/') + 1) + "brevix-db";
    // Nothing is open or written yet, so the other program takes over the run as it stands.
    ::execv(program.c_str(), argv);
    throw FileError(program, std::string("cannot run the db commands: ") + std::strerror(errno));
}

}  // namespace brevix::cli
