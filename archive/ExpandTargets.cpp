#include "archive/ExpandTargets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "archive/FileLists.h"
#include "archive/OwnedHandle.h"
#include "vcl/Exceptions.h"
#include "vcl/FileAttributes.h"
#include "vcl/FileRoutines.h"
#include "vcl/FileSearch.h"

namespace brevix {

namespace {

bool IsSymbolicLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// True when every '/'-separated component of relative is a real name.
bool ComponentsAreSafe(const std::string& relative) {
    if (relative.find('\0') != std::string::npos) return false;
    size_t start = 0;
    for (;;) {
        const size_t slash = relative.find('/', start);
        const std::string component =
            relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (component.empty() || component == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// True when a directory between base and the file, made from the entry name, is a link.
bool PassesThroughLink(const std::string& path, size_t namedFrom) {
    for (size_t slash = path.find('/', namedFrom); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (IsSymbolicLink(path.substr(0, slash))) return true;
    return false;
}

[[noreturn]] void CannotCreate(const std::string& path, const std::string& why) {
    throw vcl::EFOpenError("Cannot create file \"" + path + "\". " + why);
}

// A directory descriptor that closes itself.
struct Directory {
    int fd = -1;
    ~Directory() {
        if (fd >= 0) ::close(fd);
    }
    void Reset(int next) {
        if (fd >= 0) ::close(fd);
        fd = next;
    }
};

// Opens the directory `name` inside dir, never through a link; makes it first when it is
// missing and `make` is set.
int OpenComponent(int dir, const std::string& name, bool make, const std::string& path) {
    int fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && make) {
        if (::mkdirat(dir, name.c_str(), 0777) != 0 && errno != EEXIST)
            throw vcl::EInOutError("Cannot create directory " + path, errno);
        fd = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0)
        CannotCreate(path, errno == ELOOP || errno == ENOTDIR ? "A directory on its way is a link or no directory"
                                                              : std::strerror(errno));
    return fd;
}

// Creates `name` in dir as a new file. An existing file there is unlinked first (a hard
// link elsewhere keeps its data, and a link is never written through); an existing
// read-only file cannot be replaced.
int CreateIn(int dir, const std::string& name, const std::string& path) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st {};
        if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode)) CannotCreate(path, "It is a directory");
            if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) CannotCreate(path, "The file is read-only");
            if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT) CannotCreate(path, std::strerror(errno));
        }
        const int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) CannotCreate(path, std::strerror(errno));
    }
    CannotCreate(path, "It keeps coming back");
}

}  // namespace

TExpandTarget TargetForEntry(const std::string& entryName, const std::string& targetPath, bool allowRooted) {
    TExpandTarget target;
    // A drive ("C:") only roots a stored name; the name below the drive is what is written.
    const bool drive = entryName.size() >= 2 && entryName[1] == ':' &&
                       ((entryName[0] >= 'A' && entryName[0] <= 'Z') || (entryName[0] >= 'a' && entryName[0] <= 'z'));
    if (drive) return TargetForEntry(entryName.substr(2), targetPath, allowRooted);
    const bool rooted = !entryName.empty() && entryName[0] == '\\';
    if (rooted && allowRooted) {
        target.Path = PathFromEntryName(entryName);
        target.BelowBase = false;
        const size_t first = entryName.find_first_not_of('\\');
        target.Unsafe = !ComponentsAreSafe(first == std::string::npos ? std::string() : target.Path.substr(first));
        return target;
    }
    std::string relative = entryName;
    if (rooted) {
        const size_t first = relative.find_first_not_of('\\');
        relative.erase(0, first == std::string::npos ? relative.size() : first);
    }
    relative = PathFromEntryName(relative);
    target.Path = targetPath + relative;
    target.NamedFrom = targetPath.size();
    target.Unsafe = !ComponentsAreSafe(relative) || PassesThroughLink(target.Path, target.NamedFrom);
    return target;
}

std::unique_ptr<vcl::THandleStream> CreateTargetFile(const TExpandTarget& target, bool makeDirectories) {
    const std::string& path = target.Path;
    if (!target.BelowBase) {
        // A place the application chose (or a rooted name it allows) is used as given, but
        // an existing file there is still replaced rather than written into.
        if (makeDirectories) MakeDirectoryPath(vcl::ExtractFilePath(path));
        const std::string dir = vcl::ExtractFilePath(path);
        Directory base;
        base.fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (base.fd < 0) CannotCreate(path, std::strerror(errno));
        struct stat st {};
        const std::string name = path.substr(dir.size());
        if (::fstatat(base.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            const int attr = vcl::FileGetAttr(path);
            if (attr >= 0 && (attr & vcl::faReadOnly) != 0) CannotCreate(path, "The file is read-only");
            return std::make_unique<vcl::TFileStream>(path, vcl::fmCreate);
        }
        return std::make_unique<TOwnedHandleStream>(CreateIn(base.fd, name, path));
    }
    // Below the target directory every component that comes from the entry name is opened
    // from the one before it, never through a link, so nothing swapped in meanwhile can
    // lead the write elsewhere.
    const std::string basePath = path.substr(0, target.NamedFrom);
    if (makeDirectories && !basePath.empty()) MakeDirectoryPath(basePath);
    Directory dir;
    dir.fd = ::open(basePath.empty() ? "." : basePath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir.fd < 0) CannotCreate(path, std::strerror(errno));
    size_t start = target.NamedFrom;
    for (size_t slash = path.find('/', start); slash != std::string::npos; slash = path.find('/', start)) {
        dir.Reset(OpenComponent(dir.fd, path.substr(start, slash - start), makeDirectories, path));
        start = slash + 1;
    }
    return std::make_unique<TOwnedHandleStream>(CreateIn(dir.fd, path.substr(start), path));
}

bool NamesFile(const std::string& path, vcl::THandleStream& file) {
    struct stat named {
    }, open{};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(file.Handle(), &open) == 0 && named.st_ino == open.st_ino &&
           named.st_dev == open.st_dev;
}

void MarkReadOnly(vcl::THandleStream& file) {
    struct stat st {};
    if (::fstat(file.Handle(), &st) == 0) ::fchmod(file.Handle(), st.st_mode & 07777 & ~static_cast<mode_t>(0222));
}

}  // namespace brevix
