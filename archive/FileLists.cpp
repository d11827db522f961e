// Turning directories and masks into lists of file names.
#include "archive/FileLists.h"

#include <sys/stat.h>

#include "archive/Archiver.h"
#include "vcl/FileRoutines.h"
#include "vcl/FileSearch.h"

namespace brevix {

namespace {

bool EndsWithRecursiveFlag(const std::string& mask) {
    return mask.size() >= 3 && vcl::CompareText(mask.substr(mask.size() - 2), "/S") == 0;
}

// A link standing for a directory is not walked into: a link back up the tree would
// make the walk endless.
bool IsRealDirectory(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct SearchScope {
    vcl::TSearchRec& rec;
    ~SearchScope() { vcl::FindClose(rec); }
};

}  // namespace

void TArchiver::GetAllFilesInDir(TBrevix& component, vcl::TStringList* List, const std::string& Dir,
                                 const std::string& Mask, bool IncludeAll) const {
    if (List == nullptr) return;
    List->Clear();
    std::string dir = Dir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    const bool recursive = EndsWithRecursiveFlag(Mask);
    const std::string mask = recursive ? Mask.substr(0, Mask.size() - 2) : Mask;

    vcl::TSearchRec rec;
    SearchScope scope{rec};
    for (int found = vcl::FindFirst(dir + "*.*", vcl::faAnyFile, rec); found == 0; found = vcl::FindNext(rec)) {
        if (!rec.Name.empty() && rec.Name[0] == '.') continue;
        const std::string path = dir + rec.Name;
        if (recursive && (rec.Attr & vcl::faDirectory) != 0 && IsRealDirectory(path)) {
            vcl::TStringList below;
            GetAllFilesInDir(component, &below, path, Mask, IncludeAll);
            List->AddStrings(below);
        }
        const bool candidate = IncludeAll || rec.Attr == 0x80 || rec.Attr == vcl::faArchive || rec.Attr == 0;
        if (candidate && MatchFileMask(rec.Name, mask)) List->Add(path);
    }
}

void TArchiver::GetMatchingFiles(TBrevix& component, vcl::TStringList* List, const std::string& FileName) const {
    if (FileName.empty()) return;
    // The "/S" flag is taken off before the path is split, so "src/*.cpp/S" reads as
    // the mask "*.cpp/S" in "src".
    const bool recursive = EndsWithRecursiveFlag(FileName);
    const std::string path = recursive ? FileName.substr(0, FileName.size() - 2) : FileName;
    const std::string dir = vcl::ExtractFilePath(path);
    std::string mask = path.substr(dir.size());
    if (recursive) mask += FileName.substr(FileName.size() - 2);
    GetAllFilesInDir(component, List, dir, mask, false);
}

}  // namespace brevix
