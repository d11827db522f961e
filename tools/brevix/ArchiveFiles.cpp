#include "ArchiveFiles.h"

#include <algorithm>

#include "Messages.h"
#include "vcl/FileRoutines.h"

namespace brevix::cli {

std::string EntryNameFromArgument(const std::string& argument) {
    std::string name = argument;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

std::vector<ArchiveEntry> ScanArchive(TBrevix& component, const std::string& archive) {
    vcl::TStringList list;
    try {
        // A scan passes over files too short to hold an entry; their header is checked here so
        // that a short file that is no archive is not listed as an empty one.
        vcl::TFileStream file(archive, vcl::fmOpenRead | vcl::fmShareDenyNone);
        if (file.Size() >= kHeaderSize) {
            TBrevixHeader header{};
            std::string id;
            component.CheckHeader(file, header, id);
        }
        file.SetPosition(0);
        component.ScanCompressedStream(file, list);
    } catch (const vcl::Exception& e) {
        throw FileError(archive, e.Message());
    }
    std::vector<ArchiveEntry> entries;
    for (int i = 0; i < list.Count(); ++i) {
        ArchiveEntry entry{list[i], {}};
        if (const auto* info = dynamic_cast<const DIvuduvoredFileInfo*>(list.Objects(i)); info != nullptr)
            entry.Info = *info;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool HasEntry(const std::vector<ArchiveEntry>& entries, const std::string& name) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const ArchiveEntry& entry) { return vcl::CompareText(entry.Name, name) == 0; });
}

}  // namespace brevix::cli
