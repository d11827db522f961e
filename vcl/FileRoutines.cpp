/*
 * Wraps a few POSIX file calls and offers path and string helpers that work on plain bytes. The
 * path functions only look at the text and never touch the file system; '/' is the sole separator.
 */
#include "vcl/FileRoutines.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

namespace vcl {

bool FileExists(const std::string& fileName) {
    struct stat st {};
    // Anything but a directory counts, devices included; a symbolic link whose target is gone does
    // not.
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string& fileName) { return ::unlink(fileName.c_str()) == 0; }

bool RenameFile(const std::string& oldName, const std::string& newName) {
    return ::rename(oldName.c_str(), newName.c_str()) == 0;
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
    const auto slash = fileName.find_last_of('/');
    const auto dot = fileName.find_last_of('.');
    // A dot before the last slash belongs to a directory: "/a.b/c" with ".txt" gives "/a.b/c.txt",
    // while "x.tar.gz" gives "x.tar.txt".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return fileName.substr(0, dot) + extension;
    return fileName + extension;
}

std::string ExtractFilePath(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& fileName) {
    const auto slash = fileName.find_last_of('/');
    return slash == std::string::npos ? fileName : fileName.substr(slash + 1);
}

namespace {
// Shared by CompareText and UpperCase, so two strings compare equal exactly when their upper-cased
// forms match.
inline unsigned char AsciiUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
}  // namespace

int CompareText(const std::string& a, const std::string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const int ca = AsciiUpper(static_cast<unsigned char>(a[i]));
        const int cb = AsciiUpper(static_cast<unsigned char>(b[i]));
        // Bytes compare as unsigned, so non-ASCII ones sort after ASCII; '_' sorts after the
        // letters, which are folded to upper case.
        if (ca != cb) return ca - cb;
    }
    // With a common prefix the shorter string comes first: "Ab" against "abc" gives -1.
    return static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size());
}

std::string UpperCase(const std::string& s) {
    std::string r(s);
    for (auto& c : r) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    return r;
}

std::string AnsiLowerCase(const std::string& s) {
    std::string r(s);
    // The cast to unsigned char is required, since tolower is undefined for negative values other
    // than EOF.
    for (auto& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

}  // namespace vcl
