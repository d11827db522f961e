/*
 * Scans one directory and fills a TSearchRec with entries that pass a name pattern and an
 * attribute mask. FindFirst splits the path, opens the directory and keeps both filters in the
 * State held by the record; it and FindNext then pull entries through NextMatch. Results are 0 or
 * an errno value, and entries come unsorted, in readdir's order.
 */
#include "vcl/FileSearch.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <cerrno>

#include "vcl/FileAttributes.h"

namespace vcl {

// Copies of a record share one State, so they advance the same directory position, and the
// directory closes when the last of them lets go.
struct TSearchRec::State {
    DIR* Dir = nullptr;
    std::string Directory;  // with a trailing '/', or empty for the current directory
    std::string Pattern;
    int Attr = 0;
    ~State() {
        if (Dir != nullptr) ::closedir(Dir);
    }
};

namespace {

bool MatchesPattern(const std::string& pattern, const std::string& name) {
    // As an fnmatch pattern "*.*" would demand a dot; here it matches README too.
    if (pattern == "*" || pattern == "*.*") return true;
    return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

int AttributesOfEntry(const std::string& path) {
    const int attr = FileGetAttr(path);
    // A dangling link is no plain file.
    return attr < 0 ? faSysFile : attr;
}

// Advances to the next entry that passes the name and attribute filters.
int NextMatch(TSearchRec& F) {
    TSearchRec::State& s = *F.FindHandle;
    constexpr int kSpecialBits = faHidden | faSysFile | faVolumeID | faDirectory;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(s.Dir);
        // readdir returns null both at the end and on failure; the errno cleared above tells them
        // apart.
        if (entry == nullptr) return errno != 0 ? errno : ENOENT;
        const std::string name = entry->d_name;
        if (!MatchesPattern(s.Pattern, name)) continue;
        const std::string path = s.Directory + name;
        const int attr = AttributesOfEntry(path);
        // The special bits add up to 0x1E. A hidden directory (0x12) searched with Attr
        // faDirectory (0x10) leaves 0x02 and is skipped; read-only and archive bits never exclude
        // an entry.
        if ((attr & kSpecialBits & ~s.Attr) != 0) continue;
        F.Name = name;
        F.Attr = attr;
        struct stat st {};
        const bool known = ::stat(path.c_str(), &st) == 0;
        F.Size = known ? st.st_size : 0;
        F.Time = known ? TimeToDosDate(st.st_mtime) : 0;
        return 0;
    }
}

}  // namespace

int FindFirst(const std::string& Path, int Attr, TSearchRec& F) {
    FindClose(F);
    auto state = std::make_shared<TSearchRec::State>();
    const auto slash = Path.find_last_of('/');
    // "/tmp/a*.txt" splits into "/tmp/" and "a*.txt".
    state->Directory = slash == std::string::npos ? std::string() : Path.substr(0, slash + 1);
    state->Pattern = slash == std::string::npos ? Path : Path.substr(slash + 1);
    state->Attr = Attr;
    state->Dir = ::opendir(state->Directory.empty() ? "." : state->Directory.c_str());
    if (state->Dir == nullptr) return errno != 0 ? errno : ENOENT;
    F.FindHandle = std::move(state);
    const int result = NextMatch(F);
    if (result != 0) FindClose(F);
    return result;
}

int FindNext(TSearchRec& F) {
    if (!F.FindHandle) return ENOENT;
    return NextMatch(F);
}

void FindClose(TSearchRec& F) { F.FindHandle.reset(); }

}  // namespace vcl
