// list: the entries of an archive as a table, or as JSON for scripts.
#include <cstdio>
#include <string>

#include "ArchiveFiles.h"
#include "Commands.h"
#include "Messages.h"
#include "Text.h"

namespace brevix::cli {

namespace {

// A method number past the end of MethodIDs is shown as "?" and the number instead of indexing
// outside the table.
std::string MethodName(TCodingMethod method) {
    if (method < std::size(MethodIDs)) return MethodIDs[method];
    std::string unknown = "?";
    unknown += std::to_string(static_cast<unsigned>(method));
    return unknown;
}

// The stored packed date as "YYYY-MM-DD HH:MM:SS" (local time, as stored); empty when
// there is none (entries made from streams) or its fields are out of range.
std::string DateText(uint32_t packed, char separator) {
    // Seconds are stored halved in five bits. For example, 0x58CF6DAF holds 15, 45 and 13 in its
    // low half and 15, 6 and 44 in its high half, which gives 2024-06-15 13:45:30.
    const unsigned second = (packed & 0x1F) * 2, minute = (packed >> 5) & 0x3F, hour = (packed >> 11) & 0x1F;
    const unsigned day = (packed >> 16) & 0x1F, month = (packed >> 21) & 0x0F, year = 1980 + (packed >> 25);
    // The bit fields are wider than the values they hold: seconds can come out as 62, minutes as
    // 63, hours as 31 and months as 15. A day cannot exceed 31, so only zero is checked there.
    if (packed == 0 || day == 0 || month == 0 || month > 12 || hour > 23 || minute > 59 || second > 59) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u%c%02u:%02u:%02u", year, month, day, separator, hour, minute,
                  second);
    return text;
}

// r read-only, h hidden, s system, d directory, a archive.
std::string AttributeText(uint16_t attributes) {
    // Each flag keeps its place, with '-' for a clear bit, so the text is five characters wide:
    // 0x21 gives "r---a".
    const std::pair<uint16_t, char> flags[] = {{0x01, 'r'}, {0x02, 'h'}, {0x04, 's'}, {0x10, 'd'}, {0x20, 'a'}};
    std::string text;
    for (const auto& [bit, letter] : flags) text += (attributes & bit) != 0 ? letter : '-';
    return text;
}

// Compressed size as a share of the original, one decimal; empty for an empty original.
std::string RatioText(int64_t compressed, int64_t original) {
    // This also keeps the division below away from zero. The result has no percent sign, because
    // the table adds one and JSON needs a bare number: 250 of 1000 gives "25.0".
    if (original <= 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", 100.0 * static_cast<double>(compressed) / static_cast<double>(original));
    return text;
}

void PrintTable(const std::vector<ArchiveEntry>& entries) {
    std::printf("%12s %12s %6s  %-6s %-19s  %-5s  %-6s  %s\n", "original", "compressed", "ratio", "method", "date",
                "attr", "locked", "name");
    // The sums are 64-bit because many entries together can exceed what the 32-bit size of a
    // single entry holds.
    int64_t original = 0, compressed = 0;
    for (const ArchiveEntry& entry : entries) {
        const TArchiveEntryInfo& info = entry.Info;
        const std::string ratio = RatioText(info.CompressedSize, info.OriginalSize);
        const std::string date = DateText(info.FileDate, ' ');
        // The temporary strings behind the c_str() calls live until the end of this statement, so
        // they must stay inside the call. Names go through Printable so that control characters in
        // them do not reach the terminal.
        std::printf("%12d %12d %6s  %-6s %-19s  %-5s  %-6s  %s\n", info.OriginalSize, info.CompressedSize,
                    ratio.empty() ? "-" : (ratio + "%").c_str(), MethodName(info.Method).c_str(),
                    date.empty() ? "-" : date.c_str(), AttributeText(info.Attributes).c_str(),
                    info.Locked ? "yes" : "no", Printable(entry.Name).c_str());
        original += info.OriginalSize;
        compressed += info.CompressedSize;
    }
    // The total ratio comes from the summed sizes, not from averaging the rows: 100 to 50 and 900
    // to 90 give 14.0%, where the mean of the rows would be 30.0%.
    const std::string ratio = RatioText(compressed, original);
    std::printf("%12s %12s %6s\n", "------------", "------------", "------");
    std::printf("%12lld %12lld %6s  %zu %s\n", static_cast<long long>(original), static_cast<long long>(compressed),
                ratio.empty() ? "-" : (ratio + "%").c_str(), entries.size(), entries.size() == 1 ? "entry" : "entries");
}

// JsonString supplies only the inside of the string; the surrounding quotes are added here, so
// callers must not add their own.
std::string Quoted(const std::string& bytes) {
    std::string quoted = "\"";
    quoted += JsonString(bytes);
    quoted += '"';
    return quoted;
}

// The attribute bits by name, for scripts that should not decode the number.
std::string AttributeNames(uint16_t attributes) {
    const std::pair<uint16_t, const char*> flags[] = {
        {0x01, "readonly"}, {0x02, "hidden"}, {0x04, "system"}, {0x10, "directory"}, {0x20, "archive"}};
    std::string names = "[";
    for (const auto& [bit, name] : flags) {
        // Bits without a name in the table are left out here, but they still show in the
        // "attributes" number that PrintJson writes.
        if ((attributes & bit) == 0) continue;
        // A size of 1 means only the bracket is there, so no comma is due yet: 0x21 gives
        // ["readonly", "archive"] and 0 gives [].
        if (names.size() > 1) names += ", ";
        names += std::string("\"") + name + "\"";
    }
    return names + "]";
}

// Writes the document piece by piece instead of building it in memory. Missing values become null,
// never an empty string, so "ratio" is either a number or null.
void PrintJson(const std::string& archive, const std::vector<ArchiveEntry>& entries) {
    int64_t original = 0, compressed = 0;
    std::printf("{\"archive\": %s, \"entries\": [", Quoted(archive).c_str());
    for (size_t i = 0; i < entries.size(); ++i) {
        const TArchiveEntryInfo& info = entries[i].Info;
        const std::string ratio = RatioText(info.CompressedSize, info.OriginalSize);
        const std::string date = DateText(info.FileDate, 'T');
        // The comma goes before every entry but the first, since JSON allows none after the last.
        std::printf("%s\n  {\"name\": %s, ", i == 0 ? "" : ",", Quoted(entries[i].Name).c_str());
        // A name that is not UTF-8 cannot travel in a JSON string: its exact bytes follow in hex.
        if (!ValidUtf8(entries[i].Name)) std::printf("\"name_hex\": \"%s\", ", Hex(entries[i].Name).c_str());
        std::printf(
            "\"original_size\": %d, \"compressed_size\": %d, \"ratio\": %s, \"method\": %s, "
            "\"date\": %s, \"attributes\": %u, \"attribute_names\": %s, \"locked\": %s}",
            info.OriginalSize, info.CompressedSize, ratio.empty() ? "null" : ratio.c_str(),
            Quoted(MethodName(info.Method)).c_str(), date.empty() ? "null" : Quoted(date).c_str(),
            static_cast<unsigned>(info.Attributes), AttributeNames(info.Attributes).c_str(),
            info.Locked ? "true" : "false");
        original += info.OriginalSize;
        compressed += info.CompressedSize;
    }
    const std::string ratio = RatioText(compressed, original);
    std::printf(
        "%s],\n \"total\": {\"entries\": %zu, \"original_size\": %lld, \"compressed_size\": %lld, "
        "\"ratio\": %s}}\n",
        entries.empty() ? "" : "\n", entries.size(), static_cast<long long>(original),
        static_cast<long long>(compressed), ratio.empty() ? "null" : ratio.c_str());
}

}  // namespace

int RunList(const Options& options) {
    // The first operand is the archive and must be present; the operands after it name the entries
    // to show.
    const std::string& archive = options.Operands[0];
    TBrevix component;
    const ArchiveContents contents = ReadArchive(component, archive);
    std::vector<ArchiveEntry> entries = contents.Entries;
    bool missing = false;
    if (options.Operands.size() > 1) {
        std::vector<ArchiveEntry> chosen;
        // SelectEntries returns indexes into entries, so the chosen ones are copied out before
        // entries is replaced. It also receives missing, which decides the exit status below.
        for (size_t index :
             SelectEntries(entries, archive, {options.Operands.begin() + 1, options.Operands.end()}, missing))
            chosen.push_back(entries[index]);
        entries = std::move(chosen);
    }
    if (options.Json) PrintJson(archive, entries);
    else PrintTable(entries);
    // Damage does not prevent the listing: the entries that were read are printed first, then the
    // damage is reported and the exit status becomes a failure.
    if (!contents.Damage.empty()) Report(archive, "damaged archive: " + contents.Damage);
    return missing || !contents.Damage.empty() ? kExitFailure : kExitOk;
}

}  // namespace brevix::cli
