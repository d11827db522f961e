// Removing entries from an archive file by rebuilding it without them.
#include "archive/ArchiveReplacement.h"
#include "archive/EntryWalk.h"
#include "archive/FileLists.h"
#include "archive/Archiver.h"
#include "vcl/FileRoutines.h"

namespace brevix {

void TArchiver::DeleteFiles(TBrevix& component, const std::string& ArchiveName, vcl::TStringList& List) const {
    for (int index = 0; index < List.Count();) {
        if (!component.OnCheckFile) break;
        std::string answer = List[index];
        component.OnCheckFile(answer, cmDelete);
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

    // The rebuilt archive goes to a temporary file of its own; whatever stands at the
    // usual temporary name is left alone.
    TArchiveReplacement replacement(ArchiveName);
    if (!replacement.Updating()) throw vcl::EFOpenError("Cannot open file \"" + ArchiveName + "\". No such file");
    try {
        AppendEntriesExcept(replacement.Temp(), replacement.Old(), List);
    } catch (const vcl::EWriteError&) {
        replacement.Keep();
        throw;
    }
    replacement.Commit();
}

}  // namespace brevix
