#include "archive/ExpandTargets.h"

#include <sys/stat.h>
#include <unistd.h>

#include "archive/FileLists.h"
#include "vcl/FileAttributes.h"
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
        const std::string component = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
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

}  // namespace

TExpandTarget TargetForEntry(const std::string& entryName, const std::string& targetPath, bool allowRooted) {
    TExpandTarget target;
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

std::unique_ptr<vcl::TFileStream> CreateTargetFile(const std::string& path, bool replaceLink) {
    if (replaceLink && IsSymbolicLink(path)) ::unlink(path.c_str());
    const int attr = vcl::FileGetAttr(path);
    if (attr >= 0 && (attr & vcl::faReadOnly) != 0)
        throw vcl::EFOpenError("Cannot create file \"" + path + "\". The file is read-only");
    return std::make_unique<vcl::TFileStream>(path, vcl::fmCreate);
}

}  // namespace brevix
