/*
 * Reads the entry list of an archive file and finds the entries that operands typed by the user
 * stand for. ReadArchive checks the header, lets WalkEntries collect the entries and keeps any
 * damage as text, which ScanArchive turns into an exception. The matching and selecting functions
 * work on the resulting vector alone and never open the file. Stored names use '\', so IsMask,
 * EntryMatches and SelectEntries convert what was typed first, while HasEntry compares the name as
 * it is given.
 */
#include "ArchiveFiles.h"

#include <algorithm>
#include <unordered_map>

#include "Messages.h"
#include "archive/EntryWalk.h"
#include "archive/FileLists.h"
#include "vcl/FileRoutines.h"

namespace brevix::cli {

// A name that already uses '\' passes unchanged, so converting twice does no harm: 'doc/a.txt' and
// 'doc\a.txt' both give 'doc\a.txt'.
std::string EntryNameFromArgument(const std::string& argument) {
    std::string name = argument;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

namespace {

// Folds the letters A to Z alone, whatever the locale; other bytes stay as they are.
std::string FoldCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Offset(int64_t offset) { return "offset " + std::to_string(offset); }

// How a walk to the file's end failed to end there with the entries adding up to the
// header's total.
std::string DamageText(const TEntryWalk& walk, int64_t size) {
    // The order of the tests matters: a walk that stopped with the total already reached is told
    // as surplus bytes, not by its kind of damage. With a size of 1000 and damage at 900, that is
    // 100 bytes.
    const int64_t at = walk.DamageOffset();
    const std::string total = std::to_string(walk.Total());
    if (walk.Damage() == TEntryDamage::EndsShort)
        return "the archive ends at " + Offset(size) + " before its entries add up to the header's total (" +
               std::to_string(walk.Passed()) + " of " + total + " bytes)";
    // Once the entries add up to the total, what follows is no longer part of the archive
    // unless it reads as entries of size 0.
    if (walk.Damage() != TEntryDamage::None && walk.Passed() == walk.Total())
        return std::to_string(size - at) + " bytes behind the header's total of " + total + " bytes, from " +
               Offset(at);
    // None leaves the switch for the empty string at the end, which ScanArchive takes as an
    // undamaged archive.
    switch (walk.Damage()) {
        case TEntryDamage::None:
        case TEntryDamage::EndsShort: break;
        case TEntryDamage::EndsInHeader: return "the archive ends inside the entry header at " + Offset(at);
        case TEntryDamage::NegativeNameLength:
            return "damaged entry header at " + Offset(at) + " (negative name length)";
        case TEntryDamage::NegativeSize: return "damaged entry header at " + Offset(at) + " (negative size)";
        case TEntryDamage::EndsInData: return "the archive ends inside the data of the entry at " + Offset(at);
        case TEntryDamage::PassesTotal:
            return "the entry at " + Offset(at) + " passes the header's total of " + total + " bytes";
    }
    return std::string();
}

// Walks the entries from behind the header to the file's end.
void WalkEntries(vcl::TStream& file, int64_t total, ArchiveContents& contents) {
    TEntryWalk walk(file, total, TEntryWalk::ToStreamEnd);
    while (walk.Next()) {
        const TArchiveEntryHeader& header = walk.Header();
        TArchiveEntryInfo info;
        info.FileDate = header.FileDate;
        info.Attributes = header.Attributes;
        info.OriginalSize = header.OriginalSize;
        info.CompressedSize = header.CompressedSize;
        info.Method = static_cast<TCodingMethod>(header.Method);
        info.Checksum = header.Checksum;
        info.HeaderOffset = static_cast<int32_t>(walk.Entry().HeaderOffset);
        info.Locked = header.LockFlag > 0;
        contents.Entries.push_back({walk.Name(), info});
    }
    // The entries collected before the damage stay in contents, so a caller can still use them.
    contents.Damage = DamageText(walk, file.Size());
}

}  // namespace

ArchiveContents ReadArchive(TBrevix& component, const std::string& archive) {
    ArchiveContents contents;
    try {
        // Read without a lock: a running update then reports itself as such, not as a
        // refused lock.
        vcl::TFileStream file(archive, vcl::fmOpenRead);
        const int64_t size = file.Size();
        // This has to come before the test against kHeaderSize, which would refuse an empty file
        // as too short.
        if (size == 0) return contents;
        // The component takes a file too short for a header as an empty archive; here such
        // a file is someone's data, never an archive to list or to write over.
        if (size < kHeaderSize) throw FileError(archive, "not an archive (too short for an archive header)");
        TBrevixHeader header{};
        std::string id;
        component.CheckHeader(file, header, id);
        // A walk reads a single stream as an archive without entries; say what it is instead.
        if (header.ArchiveType != caMulti) throw EInvalidHeaderArchiveType(kArchiveTypeMustBeMulti);
        WalkEntries(file, header.OriginalSize, contents);
    } catch (const vcl::Exception& e) {
        // The message text is what tells this case from other failures, so the throw above and
        // this test must share one constant.
        if (e.Message() == kArchiveTypeMustBeMulti)
            throw FileError(archive, "is a single compressed stream, not an archive: use 'brevix expand " + archive +
                                         "' (" + e.Message() + ")");
        throw FileError(archive, e.Message());
    }
    return contents;
}

std::vector<ArchiveEntry> ScanArchive(TBrevix& component, const std::string& archive) {
    ArchiveContents contents = ReadArchive(component, archive);
    if (!contents.Damage.empty())
        throw FileError(archive, "damaged archive: " + contents.Damage + "; it is left as it was");
    // Entries is a member of a local, not a local itself, so without the move the whole vector
    // would be copied.
    return std::move(contents.Entries);
}

// Groups the names by their folded form and returns the groups with more than one spelling.
// Entries A.txt, b, a.txt, A.txt give the groups {A.txt, a.txt} and {b}, so the result is A.txt,
// a.txt.
std::vector<std::string> NamesEqualIgnoringCase(const std::vector<ArchiveEntry>& entries) {
    std::unordered_map<std::string, std::vector<std::string>> byFolded;
    // The map has no dependable order; this list keeps the groups in the order of their first
    // entry.
    std::vector<std::string> order;
    for (const ArchiveEntry& entry : entries) {
        std::vector<std::string>& names = byFolded[FoldCase(entry.Name)];
        // A group is empty just once, since a spelling is added right after this line.
        if (names.empty()) order.push_back(FoldCase(entry.Name));
        // A spelling is kept once, so two entries with exactly the same name do not count as a
        // clash.
        if (std::find(names.begin(), names.end(), entry.Name) == names.end()) names.push_back(entry.Name);
    }
    std::vector<std::string> clashing;
    for (const std::string& folded : order) {
        const std::vector<std::string>& names = byFolded[folded];
        if (names.size() > 1) clashing.insert(clashing.end(), names.begin(), names.end());
    }
    return clashing;
}

bool HasEntry(const std::vector<ArchiveEntry>& entries, const std::string& name) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const ArchiveEntry& entry) { return vcl::CompareText(entry.Name, name) == 0; });
}

bool IsMask(const std::string& operand) {
    const std::string name = EntryNameFromArgument(operand);
    const size_t slash = name.rfind('\\');
    return name.find_first_of("*?", slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

bool EntryMatches(const std::string& entryName, const std::string& mask) {
    const std::string typed = EntryNameFromArgument(mask);
    const size_t maskSlash = typed.rfind('\\');
    const size_t nameSlash = entryName.rfind('\\');
    const std::string maskDir = maskSlash == std::string::npos ? std::string() : typed.substr(0, maskSlash + 1);
    const std::string nameDir = nameSlash == std::string::npos ? std::string() : entryName.substr(0, nameSlash + 1);
    if (vcl::CompareText(maskDir, nameDir) != 0) return false;
    return MatchFileMask(entryName.substr(nameDir.size()), typed.substr(maskDir.size()));
}

std::vector<size_t> SelectEntries(const std::vector<ArchiveEntry>& entries, const std::string& archive,
                                  const std::vector<std::string>& operands, bool& missing) {
    // One flag per entry keeps the result in stored order and free of repeats, even when operands
    // overlap. Without operands nothing is selected, so a caller that means all entries must
    // handle that itself.
    std::vector<bool> chosen(entries.size(), false);
    missing = false;
    for (const std::string& operand : operands) {
        const bool mask = IsMask(operand);
        const std::string name = EntryNameFromArgument(operand);
        // A name picks its exact match when there is one; entries equal to it but for case
        // are then other files.
        const bool exact =
            std::any_of(entries.begin(), entries.end(), [&](const ArchiveEntry& entry) { return entry.Name == name; });
        bool any = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            // With entries A.txt and a.txt, the operand a.txt picks the second alone, while A.TXT
            // has no exact match and picks both.
            const bool named = exact ? entries[i].Name == name : vcl::CompareText(entries[i].Name, name) == 0;
            if (mask ? EntryMatches(entries[i].Name, operand) : named) {
                chosen[i] = true;
                any = true;
            }
        }
        // The loop goes on after a miss, so each operand that selects nothing gets its own report.
        if (!any) {
            ReportEntry(archive, operand, mask ? "no entries match" : "not in the archive");
            missing = true;
        }
    }
    std::vector<size_t> selected;
    for (size_t i = 0; i < entries.size(); ++i)
        if (chosen[i]) selected.push_back(i);
    return selected;
}

}  // namespace brevix::cli
