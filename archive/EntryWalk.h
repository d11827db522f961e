// Stepping from entry to entry of an archive. Every archive operation reads entries
// through one TEntryWalk, and so does the tool: header, name, where the data lies, the
// running total and the damage checks live here once.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

#include "core/Brevix.h"

namespace brevix {

struct TArchiveEntry {
    TArchiveEntryHeader Header{};
    std::string Name;
    int64_t HeaderOffset = 0;  // where the entry header begins
    int64_t DataOffset = 0;    // where its coded data begins
};

// How a walk failed to end where the archive does.
enum class TEntryDamage {
    None,
    EndsInHeader,        // the stream ends inside an entry header or its name
    NegativeNameLength,  // a whole entry header whose name length is negative
    NegativeSize,        // a negative coded or original size
    EndsInData,          // the coded data runs past the stream's end
    PassesTotal,         // the entry takes the running total past the archive header's total
    EndsShort,           // the stream ends before the entries add up to the total
};

class TEntryWalk {
public:
    enum TExtent {
        UpToTotal,    // ends once the entries add up to the total: bytes behind it are no entries
        ToStreamEnd,  // ends at the stream's end, which must be where the entries add up to the total
    };
    enum TChecks {
        WholeEntries,  // every entry must fit the stream and the total; anything else is damage
        HeadersOnly,   // an entry is taken once its header and name are whole and its coded size is not
                       // negative; the walk ends quietly at the first that is not
    };

    // Walks from the stream's position, where the first entry begins; `total` is the
    // archive header's.
    TEntryWalk(vcl::TStream& stream, int64_t total, TExtent extent, TChecks checks = WholeEntries);

    // Steps past the data of the entry before (wherever the stream was left in it) and
    // reads the next entry, leaving the stream at its data. False at the end of the
    // archive and at damage.
    bool Next();

    const TArchiveEntry& Entry() const { return FEntry; }
    const std::string& Name() const { return FEntry.Name; }
    const TArchiveEntryHeader& Header() const { return FEntry.Header; }
    // Original sizes of the entries read so far, the current one included; at damage, of
    // the whole entries before it.
    int64_t Passed() const { return FPassed; }
    int64_t Total() const { return FTotal; }

    TEntryDamage Damage() const { return FDamage; }
    // Where the damaged entry begins, or where the stream ended short of the total.
    int64_t DamageOffset() const { return FDamageOffset; }
    // The damage as the archive operations report it.
    std::string DamageText() const;
    // Raises the damage found as EDamagedArchive; does nothing when there is none.
    void RaiseDamage() const;

private:
    bool Stop(TEntryDamage damage, int64_t offset);

    vcl::TStream& FStream;
    const int64_t FTotal;
    const int64_t FSize;
    const TExtent FExtent;
    const TChecks FChecks;
    TArchiveEntry FEntry;
    bool FInEntry = false;
    bool FDone = false;
    int64_t FPassed = 0;
    TEntryDamage FDamage = TEntryDamage::None;
    int64_t FDamageOffset = 0;
};

// The names of the entries up to the point where they add up to `total`, read as far as
// their headers are whole; the stream's position is left where it was.
std::unordered_set<std::string> EntryNamesWithinTotal(vcl::TStream& stream, int64_t total);

// The body of AppendFilesExcept on open streams (both read from their start): appends to
// dest the entries of the archive in source whose names ExceptList does not select.
void AppendEntriesExcept(vcl::TStream& dest, vcl::TStream& source, vcl::TStringList& ExceptList);

}  // namespace brevix
