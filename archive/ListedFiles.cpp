/*
 * Walks a list of paths and rewrites it in place, so that it ends up holding the stored names of
 * the files taken. Next works out a name, lets OnCheckFile change or refuse it, opens the file and
 * only then replaces the path. Abandon undoes the last take and ends the walk.
 */
#include "archive/ListedFiles.h"

#include <algorithm>

#include "archive/FileLists.h"
#include "vcl/FileAttributes.h"
#include "vcl/FileRoutines.h"

namespace brevix {

TListedFiles::TListedFiles(TBrevix& component, vcl::TStringList& List) : FComponent(component), FList(List) {}

bool TListedFiles::Next() {
    FFile.reset();
    // Only a taken file moves the index on. Deleting a string already brings the next one to
    // FIndex, so those branches continue without a step.
    if (FTaken) ++FIndex;
    FTaken = false;
    while (!FEnded && FIndex < FList.Count()) {
        // A copy, because the attributes are still read by this path after SetString has replaced
        // the list's string.
        const std::string path = FList[FIndex];
        std::string name = path;
        const std::string& target = FComponent.TargetPath();
        if (!target.empty() && vcl::CompareText(name.substr(0, target.size()), target) == 0)
            name.erase(0, target.size());
        bool renamed = false;
        if (FComponent.OnCheckFile) {
            const std::string offered = name;
            FComponent.OnCheckFile(name, cmCompress);
            renamed = name != offered;
            if (name.empty()) {
                FList.Delete(FIndex);
                continue;
            }
            if (name == "*") {
                FList.Delete(FIndex);
                FEnded = true;
                break;
            }
        }
        // A colon in a Linux path is part of a file name: only a name the application
        // gave in place of the path may carry a drive to take off.
        name = EntryNameFromPath(name);
        if (renamed) name = StripDrive(name);

        try {
            FFile = std::make_unique<vcl::TFileStream>(path, vcl::fmOpenRead | vcl::fmShareDenyNone);
        } catch (const vcl::EFOpenError&) {
            if (FComponent.ExceptionOnFileError()) throw;
            FList.Delete(FIndex);
            continue;
        }
        FList.SetString(FIndex, name);
        FName = name;
        FHeader = TArchiveEntryHeader{};
        // A negative result becomes 0 here instead of wrapping to a huge unsigned date.
        FHeader.FileDate = static_cast<uint32_t>(std::max(vcl::FileGetDate(FFile->Handle()), 0));
        FHeader.Attributes = static_cast<uint16_t>(std::max(vcl::FileGetAttr(path), 0));
        FTaken = true;
        return true;
    }
    return false;
}

// Must come before the following Next, while FIndex still points at the taken file.
void TListedFiles::Abandon() {
    FFile.reset();
    if (FTaken) FList.Delete(FIndex);
    FTaken = false;
    FEnded = true;
}

}  // namespace brevix
