// Stepping from entry to entry of an archive.
#pragma once

#include <string>
#include <unordered_set>

#include "core/Brevix.h"

namespace brevix {

// Reads the next entry header and name. An entry whose CompressedSize is negative is
// damaged: skipping it would step backwards, so it ends the walk like a truncated entry.
inline bool ReadNextEntry(TBrevix& component, vcl::TStream& stream, TArchiveEntryHeader& header, std::string& name) {
    return component.GetFileHeader(stream, header, name) && header.CompressedSize >= 0;
}

// Leaves the stream at the entry that follows the coded data starting at dataStart.
inline void SkipToNextEntry(vcl::TStream& stream, int64_t dataStart, const TArchiveEntryHeader& header) {
    stream.SetPosition(dataStart + header.CompressedSize);
}

// Reads the entry at the stream's position as a whole entry of an archive whose entries
// add up to `total`, of which `passed` bytes are behind. The stream ending first, a
// negative field, data that runs past the stream's end or an entry that passes the total
// is damage, raised as EDamagedArchive naming the entry's offset.
void ReadEntryWithinTotal(TBrevix& component, vcl::TStream& stream, TArchiveEntryHeader& header, std::string& name,
                          int64_t passed, int64_t total);

// Walks every entry from the stream's position to its end, as an archive file is edited.
// Raises EDamagedArchive unless the last entry ends exactly at the stream's end and the
// entries add up to `total`; returns the entries' names. The position is left at the end.
std::unordered_set<std::string> CheckedEntryNames(TBrevix& component, vcl::TStream& stream, int64_t total);

// The names of the entries up to the point where they add up to `total`; the walk stops
// quietly at damage, and the stream's position is left where it was.
std::unordered_set<std::string> EntryNamesWithinTotal(TBrevix& component, vcl::TStream& stream, int64_t total);

// The body of AppendFilesExcept on open streams (both read from their start): appends to
// dest the entries of the archive in source whose names ExceptList does not select.
void AppendEntriesExcept(TBrevix& component, vcl::TStream& dest, vcl::TStream& source, vcl::TStringList& ExceptList);

}  // namespace brevix
