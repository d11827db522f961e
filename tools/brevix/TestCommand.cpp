// test: every entry expanded to nowhere, every checksum checked.
#include <algorithm>
#include <cstdio>

#include "ArchiveFiles.h"
#include "Commands.h"
#include "Files.h"
#include "Messages.h"
#include "ProgressBar.h"
#include "Text.h"

namespace brevix::cli {

namespace {

// Expands one entry into nothing; returns the problem, or an empty string when it is sound.
std::string TestEntry(TBrevix& component, vcl::TStream& archive, const std::string& archiveID,
                      const ArchiveEntry& entry) {
    // The entry header itself, read again where the scan found it, gives the exact lock flag.
    archive.SetPosition(entry.Info.HeaderOffset);
    TArchiveEntryHeader info{};
    std::string name;
    if (!component.GetFileHeader(archive, info, name)) return "the archive ends inside this entry's header";
    if (info.OriginalSize < 0 || info.CompressedSize < 0) return "damaged entry header (negative size)";
    if (archive.Position() + info.CompressedSize > archive.Size()) return "the archive ends inside this entry's data";
    NullOutput nowhere;
    try {
        component.DoExpand(nowhere, archive, info.CompressedSize, info.OriginalSize, info.Checksum,
                           static_cast<TCodingMethod>(info.Method), archiveID, info.LockFlag);
    } catch (const vcl::Exception& e) {
        return e.Message();
    }
    if (nowhere.Size() != info.OriginalSize)
        return "expands to " + std::to_string(nowhere.Size()) + " bytes, the entry header says " +
               std::to_string(info.OriginalSize);
    return std::string();
}

}  // namespace

int RunTest(const Options& options, int32_t key) {
    const std::string& archive = options.Operands[0];
    TBrevix component;
    component.SetKey(key);
    const ArchiveContents contents = ReadArchive(component, archive);
    const std::vector<ArchiveEntry>& entries = contents.Entries;

    int failures = 0;
    try {
        vcl::TFileStream file(archive, vcl::fmOpenRead | vcl::fmShareExclusive);
        TBrevixHeader header{};
        std::string id;
        component.CheckHeader(file, header, id);
        ProgressBar bar(true);
        int64_t bytes = 0;
        for (const ArchiveEntry& entry : entries) bytes += std::max<int64_t>(entry.Info.OriginalSize, 0);
        bar.SetTotal(bytes);
        bar.Attach(component);
        for (const ArchiveEntry& entry : entries) {
            bar.BeginItem(entry.Name, std::max<int64_t>(entry.Info.OriginalSize, 0));
            const std::string problem = TestEntry(component, file, id, entry);
            if (!problem.empty() || !Quiet()) bar.Clear();
            if (problem.empty()) {
                if (!Quiet()) std::printf("ok      %s\n", Printable(entry.Name).c_str());
            } else {
                ReportEntry(archive, entry.Name, problem);
                ++failures;
            }
        }
        // Expansion stops once the entries add up to the header's total, so a walk that
        // does not end there hides entries, reads past the archive or stops short.
        if (!contents.Damage.empty()) {
            Report(archive, "damaged archive: " + contents.Damage);
            ++failures;
        }
    } catch (const vcl::Exception& e) {
        throw FileError(archive, e.Message());
    }
    if (failures > 0) return kExitFailure;
    if (!Quiet()) std::printf("%zu entries OK\n", entries.size());
    return kExitOk;
}

}  // namespace brevix::cli
