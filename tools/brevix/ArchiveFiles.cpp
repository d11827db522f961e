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
        component.ScanCompressedFile(archive, list);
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
