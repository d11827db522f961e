/*
 * Steps through the entries of an archive stream and checks them against the total from the
 * archive header. Each successful step leaves the stream at the entry's coded data, and the
 * following step seeks past that data, so the stream must stand at the first entry when the walk
 * begins. Damage ends the walk like a normal end; under WholeEntries it is also recorded, and a
 * caller that wants an exception asks for it after the loop.
 */
#include "archive/EntryWalk.h"

#include "core/ArchiveOperations.h"

namespace brevix {

namespace {

std::string At(int64_t offset) { return "the entry at offset " + std::to_string(offset); }

}  // namespace

// The size is taken once, so the stream must keep its length during the walk.
TEntryWalk::TEntryWalk(vcl::TStream& stream, int64_t total, TExtent extent, TChecks checks)
    : FStream(stream), FTotal(total), FSize(stream.Size()), FExtent(extent), FChecks(checks) {}

// Returns false so that Next can end in the same statement. Under HeadersOnly the walk just ends,
// with nothing for RaiseDamage to report.
bool TEntryWalk::Stop(TEntryDamage damage, int64_t offset) {
    FDone = true;
    FInEntry = false;
    if (FChecks == WholeEntries) {
        FDamage = damage;
        FDamageOffset = offset;
    }
    return false;
}

bool TEntryWalk::Next() {
    if (FDone) return false;
    // Computed from the recorded offsets, so the caller may have read all, part or none of the
    // data.
    if (FInEntry) FStream.SetPosition(FEntry.DataOffset + FEntry.Header.CompressedSize);
    FInEntry = false;
    const int64_t start = FStream.Position();
    // With a total of 300 and entries of 100, 200 and 0 bytes, the third is not visited.
    if (FExtent == UpToTotal && FPassed >= FTotal) {
        FDone = true;
        return false;
    }
    if (FExtent == ToStreamEnd && start >= FSize) {
        FDone = true;
        // Entries of 100 and 200 bytes against a total of 350 end here as EndsShort.
        if (FPassed != FTotal) return Stop(TEntryDamage::EndsShort, FSize);
        return false;
    }
    // Reached only under UpToTotal. Without it, a stream ending cleanly between two entries would
    // be reported as ending inside a header.
    if (start >= FSize && FChecks == WholeEntries) return Stop(TEntryDamage::EndsShort, start);

    TArchiveEntryHeader& header = FEntry.Header;
    if (!ReadEntryHeader(FStream, header, FEntry.Name)) {
        // After a short read the length may be left over from the previous entry, so it counts
        // only if a full header's bytes were there.
        const bool negative = header.NameLength < 0 && FSize - start >= static_cast<int64_t>(sizeof header);
        return Stop(negative ? TEntryDamage::NegativeNameLength : TEntryDamage::EndsInHeader, start);
    }
    FEntry.HeaderOffset = start;
    FEntry.DataOffset = FStream.Position();
    if (FChecks == HeadersOnly) {
        // Skipping a negative coded size would step backwards.
        if (header.CompressedSize < 0) return Stop(TEntryDamage::NegativeSize, start);
        FPassed += header.OriginalSize;
        FInEntry = true;
        return true;
    }
    if (header.CompressedSize < 0 || header.OriginalSize < 0) return Stop(TEntryDamage::NegativeSize, start);
    // Data may end exactly at the stream's end: 100 bytes at offset 900 fit a size of 1000, 101 do
    // not.
    if (FEntry.DataOffset + header.CompressedSize > FSize) return Stop(TEntryDamage::EndsInData, start);
    if (FPassed + header.OriginalSize > FTotal) return Stop(TEntryDamage::PassesTotal, start);
    FPassed += header.OriginalSize;
    FInEntry = true;
    return true;
}

std::string TEntryWalk::DamageText() const {
    switch (FDamage) {
        case TEntryDamage::None: break;
        case TEntryDamage::EndsInHeader: return "the archive ends inside " + At(FDamageOffset);
        case TEntryDamage::NegativeNameLength: return At(FDamageOffset) + " has a negative name length";
        case TEntryDamage::NegativeSize: return At(FDamageOffset) + " has a negative size";
        case TEntryDamage::EndsInData: return "the archive ends inside the data of " + At(FDamageOffset);
        case TEntryDamage::PassesTotal:
            return At(FDamageOffset) + " passes the header's total of " + std::to_string(FTotal) + " bytes";
        case TEntryDamage::EndsShort:
            return "the archive ends at offset " + std::to_string(FDamageOffset) + " before its entries add up to " +
                   "the header's total of " + std::to_string(FTotal) + " bytes";
    }
    return std::string();
}

// Does nothing without recorded damage, so it can follow every finished walk.
void TEntryWalk::RaiseDamage() const {
    if (FDamage != TEntryDamage::None) throw EDamagedArchive(DamageText());
}

// Gives the names up to the first damage without raising it, each once even if repeated, and puts
// the stream back where it stood.
std::unordered_set<std::string> EntryNamesWithinTotal(vcl::TStream& stream, int64_t total) {
    std::unordered_set<std::string> names;
    const int64_t at = stream.Position();
    TEntryWalk walk(stream, total, TEntryWalk::UpToTotal, TEntryWalk::HeadersOnly);
    while (walk.Next()) names.insert(walk.Name());
    stream.SetPosition(at);
    return names;
}

}  // namespace brevix
