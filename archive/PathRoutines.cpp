// Small path and list helpers of the archive routines.
#include <algorithm>

#include "archive/FileLists.h"
#include "vcl/FileAttributes.h"
#include "vcl/FileRoutines.h"

namespace brevix {

// The sign test is needed because a negative value such as -1 has the directory bit set as well.
bool DirectoryPresent(const std::string& Path) {
    const int attr = vcl::FileGetAttr(Path);
    return attr >= 0 && (attr & 0x10) != 0;
}

// Parents are made first: for "a/b/c" the calls go down to "a" and directories are created on the
// way back. The recursion stops at a directory that exists or at an empty path, which "/" also
// becomes.
void MakeDirectoryPath(const std::string& Dir) {
    std::string path = Dir;
    if (!path.empty() && path.back() == '/') path.pop_back();
    // The root is never created; without drive letters every other name may be.
    if (path.empty()) return;
    if (DirectoryPresent(path)) return;
    MakeDirectoryPath(vcl::ExtractFilePath(path));
    vcl::MkDir(path);
}

// "C:\dir" becomes "\dir", still rooted; a bare "C:" is returned unchanged.
std::string StripDrive(const std::string& Path) {
    if (Path.size() > 2 && Path[1] == ':') return Path.substr(2);
    return Path;
}

bool NameInList(const vcl::TStringList& List, const std::string& Name) {
    for (int i = 0; i < List.Count(); ++i)
        if (vcl::CompareText(List[i], Name) == 0) return true;
    return false;
}

namespace {

// Leaves bytes outside A to Z alone, so UTF-8 names keep their other letters.
std::string FoldCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

}  // namespace

// With entries "A.txt" and "a.txt", the name "A.txt" goes to FExact and selects just that one,
// while "A.TXT" is folded and selects both.
TEntrySelection::TEntrySelection(const vcl::TStringList& names, const std::unordered_set<std::string>& entryNames) {
    for (int i = 0; i < names.Count(); ++i) {
        if (entryNames.count(names[i]) != 0) FExact.insert(names[i]);
        else FFolded.insert(FoldCase(names[i]));
    }
}

bool TEntrySelection::Selects(const std::string& entryName) const {
    return FExact.count(entryName) != 0 || (!FFolded.empty() && FFolded.count(FoldCase(entryName)) != 0);
}

void ReplaceWithTemp(const std::string& Name, const std::string& Temp) { vcl::RenameFile(Temp, Name); }

std::string EntryNameFromPath(const std::string& Path) {
    std::string name = Path;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

std::string PathFromEntryName(const std::string& EntryName) {
    std::string path = EntryName;
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The name stays in the archive's own directory, so ReplaceWithTemp's rename need not cross file
// systems.
std::string TempArchiveName(const std::string& ArchiveName) { return vcl::ChangeFileExt(ArchiveName, ".$$$"); }

}  // namespace brevix
