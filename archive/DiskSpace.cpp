// Free space for expanded files.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "archive/Archiver.h"
#include "vcl/FileRoutines.h"

namespace brevix {

// The result is capped at INT32_MAX, which is also the answer when the check is switched off.
int32_t TArchiver::CheckDiskSpace(TBrevix& component, const std::string& FileName) const {
    if (!component.CheckSpaceBeforeExpand()) return INT32_MAX;
    const float free = DiskFree(FileName);
    // As a float this constant is 2147483648; the next smaller float is 2147483520, so whatever
    // passes here fits the cast below.
    if (free >= 2147483647.0f) return INT32_MAX;
    int32_t result = static_cast<int32_t>(free);
    // An existing file will be replaced, so its space counts as free.
    if (vcl::FileExists(FileName)) {
        // O_NONBLOCK keeps the open from waiting for a writer when the name stands for a FIFO.
        const int fd = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            // Saved first because close may change errno.
            const int err = errno;
            if (fd >= 0) ::close(fd);
            throw vcl::EInOutError("Cannot read the size of \"" + FileName + "\". " + std::strerror(err), err);
        }
        ::close(fd);
        // Added as doubles, since the 32-bit sum could overflow: 2000000000 free plus a file of
        // 500000000 gives INT32_MAX.
        if (static_cast<double>(st.st_size) + free < 2147483647.0) result += static_cast<int32_t>(st.st_size);
        else result = INT32_MAX;
    }
    return result;
}

float TArchiver::DiskFree(const std::string& Path) const {
    // The file system that will hold Path: that of its nearest existing ancestor.
    std::string path = Path.empty() ? std::string(".") : Path;
    for (;;) {
        struct statvfs fs {};
        if (::statvfs(path.c_str(), &fs) == 0)
            return static_cast<float>(static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize));
        if ((errno != ENOENT && errno != ENOTDIR) || path == "." || path == "/") return -1.0f;
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        const auto slash = path.find_last_of('/');
        // The slash is kept so that "/data" leads to "/" and not to an empty path. For
        // "out/new/a.txt" the tries are "out/new/", "out/" and then ".".
        path = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    }
}

}  // namespace brevix
