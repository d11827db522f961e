// Helpers the archive commands share: entry names typed by the user, the archive's entries.
#pragma once

#include <string>
#include <vector>

#include "core/Brevix.h"

namespace brevix::cli {

// Entry names separate their parts with '\'; a name typed with '/' means the same.
std::string EntryNameFromArgument(const std::string& argument);

struct ArchiveEntry {
    std::string Name;
    DIvuduvoredFileInfo Info;
};

// The entries of an archive file in stored order; problems are raised as FileError.
std::vector<ArchiveEntry> ScanArchive(TBrevix& component, const std::string& archive);

// Whether some entry has this name (compared as the archive compares names).
bool HasEntry(const std::vector<ArchiveEntry>& entries, const std::string& name);

}  // namespace brevix::cli
