// One file into an archive, or one entry of an archive into a file.
#include "core/Brevix.h"

namespace brevix {

void TBrevix::CompressFile(const std::string& ArchiveName, std::string& FileName, TCodingMethod method) {
    vcl::TStringList list{FileName};
    CompressFiles(ArchiveName, list, method);
    FileName = list.Count() > 0 ? list[0] : std::string();
}

void TBrevix::ExpandFile(std::string& FileName, const std::string& ArchiveName) {
    vcl::TStringList list{FileName};
    ExpandFiles(ArchiveName, &list);
    FileName = list.Count() > 0 ? list[0] : std::string();
}

}  // namespace brevix
