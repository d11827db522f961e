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

// The entries of an archive file in stored order, read as far as they are whole.
struct ArchiveContents {
    std::vector<ArchiveEntry> Entries;
    // Where and how the walk failed to end exactly at the header's total; empty when it did.
    std::string Damage;
};

// Reads an archive file. An empty file is an archive without entries; any other file must
// begin with an archive header (problems are raised as FileError). Damage found behind
// the header is returned, not raised.
ArchiveContents ReadArchive(TBrevix& component, const std::string& archive);

// ReadArchive for a command that changes nothing when the archive is damaged: the damage
// is raised as FileError.
std::vector<ArchiveEntry> ScanArchive(TBrevix& component, const std::string& archive);

// Whether some entry has this name (compared as the archive compares names).
bool HasEntry(const std::vector<ArchiveEntry>& entries, const std::string& name);

// The entry names that differ from another entry name only in case, each once.
std::vector<std::string> NamesEqualIgnoringCase(const std::vector<ArchiveEntry>& entries);

}  // namespace brevix::cli
