// Single files as one-entry archives, and the installation of the archive layer.
#include "archive/Archiver.h"

namespace brevix {

void TArchiver::CompressFile(TBrevix& component, const std::string& ArchiveName, std::string& FileName,
                             TCodingMethod method) const {
    vcl::TStringList list{FileName};
    CompressFiles(component, ArchiveName, list, method);
    FileName = list.Count() > 0 ? list[0] : std::string();
}

void TArchiver::ExpandFile(TBrevix& component, std::string& FileName, const std::string& ArchiveName) const {
    vcl::TStringList list{FileName};
    ExpandFiles(component, ArchiveName, &list);
    FileName = list.Count() > 0 ? list[0] : std::string();
}

void RegisterArchiveOperations() {
    static const TArchiver archiver;
    InstallArchiveOperations(archiver);
}

}  // namespace brevix
