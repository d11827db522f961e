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
    TArchiveEntryInfo Info;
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

// Whether an operand has * or ? in its last part and so is a mask.
bool IsMask(const std::string& operand);

// Whether an entry name matches a mask typed by the user ('doc/*.txt'): the directory part
// is compared as names are, the last part by the component's wildcard rules.
bool EntryMatches(const std::string& entryName, const std::string& mask);

// The entries the operands (names or masks) select, as indexes in stored order, each once.
// An operand that selects nothing is reported; `missing` tells whether one did.
std::vector<size_t> SelectEntries(const std::vector<ArchiveEntry>& entries, const std::string& archive,
                                  const std::vector<std::string>& operands, bool& missing);

}  // namespace brevix::cli
