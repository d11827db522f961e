// delete and print: entries taken out of an archive, or one entry's data to standard output.
#include <unistd.h>

#include <unordered_set>

#include "ArchiveFiles.h"
#include "Commands.h"
#include "Files.h"
#include "Messages.h"
#include "ProgressBar.h"
#include "Text.h"
#include "archive/FileLists.h"

namespace brevix::cli {

int RunDelete(const Options& options) {
    const std::string& archive = options.Operands[0];
    TBrevix component;
    // Scanning first refuses a file that is not an archive before anything is written.
    const std::vector<ArchiveEntry> entries = ScanArchive(component, archive);
    bool missing = false;
    const std::vector<size_t> selected =
        SelectEntries(entries, archive, {options.Operands.begin() + 1, options.Operands.end()}, missing);
    const int status = missing ? kExitFailure : kExitOk;
    vcl::TStringList names;
    for (size_t index : selected)
        if (names.IndexOf(entries[index].Name) < 0) names.Add(entries[index].Name);
    if (names.Count() == 0) return status;
    try {
        component.DeleteFiles(archive, names);
    } catch (const vcl::Exception& e) {
        throw FileError(archive, e.Message());
    }
    std::unordered_set<std::string> stored;
    for (const ArchiveEntry& entry : entries) stored.insert(entry.Name);
    const TEntrySelection deleted(names, stored);
    for (const ArchiveEntry& entry : entries)
        if (deleted.Selects(entry.Name)) Notice("deleted " + Printable(entry.Name));
    return status;
}

int RunPrint(const Options& options, int32_t key) {
    const std::string& archive = options.Operands[0];
    TBrevix component;
    component.SetKey(key);
    const ArchiveContents contents = ReadArchive(component, archive);
    const std::vector<ArchiveEntry>& entries = contents.Entries;
    if (!contents.Damage.empty()) Report(archive, "damaged archive: " + contents.Damage);
    bool missing = false;
    const std::vector<size_t> selected =
        SelectEntries(entries, archive, {options.Operands.begin() + 1, options.Operands.end()}, missing);
    int status = missing || !contents.Damage.empty() ? kExitFailure : kExitOk;
    // Each name once: the component writes every entry of that name in one pass.
    vcl::TStringList names;
    for (size_t index : selected)
        if (names.IndexOf(entries[index].Name) < 0) names.Add(entries[index].Name);
    SequentialOutput output(STDOUT_FILENO);
    // A bar on the terminal that also shows the data would garble both.
    ProgressBar bar(isatty(STDOUT_FILENO) == 0);
    bar.Attach(component);
    for (int i = 0; i < names.Count(); ++i) {
        bar.SetLabel(names[i]);
        try {
            component.ExpandStreamFromArchive(archive, output, names[i]);
        } catch (const vcl::EWriteError& e) {
            throw FileError("(standard output)", e.Message());
        } catch (const vcl::Exception& e) {
            bar.Clear();
            if (dynamic_cast<const EDamagedArchive*>(&e) == nullptr || contents.Damage.empty())
                ReportEntry(archive, names[i], e.Message());
            status = kExitFailure;
        }
    }
    return status;
}

}  // namespace brevix::cli
