// Removing entries from an archive file by rebuilding it without them.
#include "archive/FileLists.h"
#include "core/Brevix.h"
#include "vcl/FileRoutines.h"

namespace brevix {

void TBrevix::DeleteFiles(const std::string& ArchiveName, vcl::TStringList& List) {
    for (int index = 0; index < List.Count();) {
        if (!OnCheckFile) break;
        std::string answer = List[index];
        OnCheckFile(answer, cmDelete);
        if (answer.empty()) {
            List.Delete(index);  // this entry stays
            continue;
        }
        if (answer == "*") {
            while (List.Count() > index) List.Delete(List.Count() - 1);  // these entries stay
            break;
        }
        ++index;
    }
    if (List.Count() == 0) return;

    const std::string temp = TempArchiveName(ArchiveName);
    vcl::DeleteFile(temp);
    try {
        AppendFilesExcept(temp, ArchiveName, List);
    } catch (const EDamagedArchive&) {
        vcl::DeleteFile(temp);  // nothing was copied; the archive stays as it is
        throw;
    }
    ReplaceWithTemp(ArchiveName, temp);
}

}  // namespace brevix
