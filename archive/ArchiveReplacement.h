// Writing a new or updated archive file so that nothing else is ever written or lost.
//
// The archive is locked against other updates for the whole run. The new contents go to a
// temporary file created exclusively (never following or replacing what is there, mode
// 0600) beside the real archive: a link to an archive is followed, so the link stays and
// the file it names is updated. One rename puts the contents in place with the old
// archive's mode and owner; a new archive never replaces one that appeared meanwhile.
// Until then the temporary file is noted for removal on a signal, and it is removed when
// the run ends without Commit.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>

#include "core/Errors.h"
#include "vcl/Streams.h"

namespace brevix {

class TArchiveReplacement {
public:
    // Raises EArchiveBusy when another update holds the archive.
    explicit TArchiveReplacement(const std::string& archiveName);
    ~TArchiveReplacement();
    TArchiveReplacement(const TArchiveReplacement&) = delete;
    TArchiveReplacement& operator=(const TArchiveReplacement&) = delete;

    // Whether an archive existed: then Old() reads it.
    bool Updating() const { return FOld != nullptr; }
    vcl::TStream& Old() { return *FOld; }
    vcl::TStream& Temp() { return *FTemp; }
    const std::string& TempName() const { return FTempName; }

    // Puts the new contents in place. When the rename fails they stay in the temporary
    // file and nothing is raised; a new archive that would replace one made meanwhile
    // raises EArchiveBusy.
    void Commit();
    // Leaves the temporary file as it is when the run ends without Commit.
    void Keep() { FKeep = true; }

private:
    std::string FArchiveName;  // as the caller named it, for messages
    std::string FRealName;     // the file that is replaced (links followed)
    std::string FTempName;
    std::unique_ptr<vcl::THandleStream> FOld;
    std::unique_ptr<vcl::THandleStream> FTemp;
    struct stat FOldState {};
    int FSlot = -1;
    bool FKeep = false;
    bool FDone = false;
};

}  // namespace brevix
