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
    int status = kExitOk;
    vcl::TStringList names;
    for (size_t i = 1; i < options.Operands.size(); ++i) {
        const std::string name = EntryNameFromArgument(options.Operands[i]);
        if (HasEntry(entries, name)) {
            names.Add(name);
        } else {
            ReportEntry(archive, options.Operands[i], "not in the archive");
            status = kExitFailure;
        }
    }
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
    const std::string name = EntryNameFromArgument(options.Operands[1]);
    TBrevix component;
    component.SetKey(key);
    const ArchiveContents contents = ReadArchive(component, archive);
    if (!contents.Damage.empty()) Report(archive, "damaged archive: " + contents.Damage);
    const int status = contents.Damage.empty() ? kExitOk : kExitFailure;
    if (!HasEntry(contents.Entries, name)) {
        ReportEntry(archive, options.Operands[1], "not in the archive");
        return kExitFailure;
    }
    SequentialOutput output(STDOUT_FILENO);
    // A bar on the terminal that also shows the data would garble both.
    ProgressBar bar(isatty(STDOUT_FILENO) == 0);
    bar.SetLabel(name);
    bar.Attach(component);
    try {
        component.ExpandStreamFromArchive(archive, output, name);
    } catch (const vcl::EWriteError& e) {
        throw FileError("(standard output)", e.Message());
    } catch (const vcl::Exception& e) {
        bar.Clear();
        if (dynamic_cast<const EDamagedArchive*>(&e) == nullptr || contents.Damage.empty())
            ReportEntry(archive, name, e.Message());
        return kExitFailure;
    }
    return status;
}

}  // namespace brevix::cli
