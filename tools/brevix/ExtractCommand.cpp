// extract: entries of an archive into files below -C DIR.
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "ArchiveFiles.h"
#include "Commands.h"
#include "Messages.h"
#include "Overwrite.h"
#include "ProgressBar.h"
#include "Text.h"
#include "archive/FileLists.h"
#include "vcl/FileRoutines.h"

namespace brevix::cli {

namespace {

bool DirectoryExists(const std::string& path) {
    struct stat st {};
    return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Failures that end the whole run: the next entry would fail the same way.
bool EndsTheRun(const vcl::Exception& e) {
    return dynamic_cast<const vcl::EWriteError*>(&e) != nullptr ||
           dynamic_cast<const EInsufficientDiskSpace*>(&e) != nullptr ||
           dynamic_cast<const EInvalidKey*>(&e) != nullptr;
}

std::string Explained(const vcl::Exception& e) {
    if (dynamic_cast<const vcl::EWriteError*>(&e) != nullptr)
        return "cannot be written, the disk may be full (" + e.Message() + ")";
    if (dynamic_cast<const EInsufficientDiskSpace*>(&e) != nullptr)
        return "not enough disk space (" + e.Message() + ")";
    if (dynamic_cast<const vcl::EInOutError*>(&e) != nullptr)
        return "its directory cannot be created (" + e.Message() + ")";
    return e.Message();
}

}  // namespace

int RunExtract(const Options& options, int32_t key) {
    const std::string& archive = options.Operands[0];
    TBrevix component;
    component.SetKey(key);
    component.SetMakeDirectories(options.MakeDirectories);
    // The target directory always has a name, "./" for the current one: the component
    // creates no directory whose path is shorter than three characters, so a short one
    // like "a" must come below a named base.
    const std::string base = options.Directory.empty() ? "." : options.Directory;
    if (!DirectoryExists(base)) {
        if (!options.MakeDirectories) throw FileError(base, "No such directory (-p creates it)");
        std::error_code error;
        std::filesystem::create_directories(base, error);
        if (error) throw FileError(base, error.message());
    }
    component.SetTargetPath(base);

    int status = kExitOk;
    const ArchiveContents contents = ReadArchive(component, archive);
    const std::vector<ArchiveEntry>& entries = contents.Entries;
    // The whole entries of a damaged archive are still worth having; the damage is said
    // first and decides the exit status.
    if (!contents.Damage.empty()) {
        Report(archive, "damaged archive: " + contents.Damage);
        status = kExitFailure;
    }
    std::unordered_set<std::string> storedNames;
    for (const ArchiveEntry& entry : entries) storedNames.insert(entry.Name);
    // The selection by name, each name once; the component then takes every entry of a
    // selected name, in stored order.
    std::vector<size_t> chosen;
    if (options.Operands.size() > 1) {
        bool missing = false;
        chosen = SelectEntries(entries, archive, {options.Operands.begin() + 1, options.Operands.end()}, missing);
        if (missing) status = kExitFailure;
        if (chosen.empty()) return status;
    } else {
        for (size_t i = 0; i < entries.size(); ++i) chosen.push_back(i);
    }
    // Each name once, ignoring case (names equal but for case are one selection); hashed so
    // an archive of many entries stays linear.
    std::vector<std::string> remaining;
    std::unordered_set<std::string> remainingKeys;
    for (size_t index : chosen)
        if (remainingKeys.insert(vcl::UpperCase(entries[index].Name)).second) remaining.push_back(entries[index].Name);

    int64_t total = 0;
    for (size_t index : chosen) total += entries[index].Info.OriginalSize;
    ProgressBar bar(true);
    bar.SetTotal(total);
    bar.Attach(component);

    // One pass of the component over the names still to do. A failure inside one entry
    // ends the pass; the names up to it are done, the entry is reported, and the next
    // pass goes on with the rest.
    while (!remaining.empty()) {
        vcl::TStringList selection;
        for (const std::string& name : remaining) selection.Add(name);
        // The entries this pass meets, in the order the component offers them.
        std::vector<const ArchiveEntry*> order;
        const TEntrySelection selects(selection, storedNames);
        for (const ArchiveEntry& entry : entries)
            if (selects.Selects(entry.Name)) order.push_back(&entry);

        std::vector<std::string> attempted;
        std::vector<bool> approved;
        // The component names each file before it writes it. The answer is the same path
        // (its own checks of the place stay in force) or nothing for a file that stays.
        component.OnCheckFile = [&](std::string& path, TCProcessMode) {
            const size_t index = attempted.size();
            attempted.push_back(path);
            bar.BeginItem(path, index < order.size() ? order[index]->Info.OriginalSize : 0);
            bool take = true;
            if (OutputExists(path)) {
                if (DirectoryExists(path)) {
                    ReportEntry(archive, path, "not extracted: a directory of that name is in the way");
                    status = kExitFailure;
                    take = false;
                } else {
                    switch (DecideExisting(path, options)) {
                        case ExistingFile::Replace: break;
                        case ExistingFile::Keep:
                            Notice("kept " + Printable(path) + " as it was");
                            take = false;
                            break;
                        case ExistingFile::Refuse:
                            ReportEntry(archive, path,
                                        std::string("not extracted: ") + kExistsMessage + ", --keep leaves it");
                            status = kExitFailure;
                            take = false;
                            break;
                    }
                }
            }
            approved.push_back(take);
            if (!take) path.clear();
        };

        const auto reportOutcomes = [&](const vcl::TStringList& writtenList, size_t count) {
            std::unordered_set<std::string> written;
            for (int i = 0; i < writtenList.Count(); ++i) written.insert(writtenList[i]);
            for (size_t i = 0; i < count && i < attempted.size(); ++i) {
                if (!approved[i]) continue;
                const std::string& path = attempted[i];
                if (written.count(path) != 0) {
                    Notice("extracted " + Printable(path));
                    continue;
                }
                const std::string directory = vcl::ExtractFilePath(path);
                if (!options.MakeDirectories && !DirectoryExists(directory))
                    ReportEntry(archive, path, "not extracted: its directory does not exist (-p creates it)");
                else if (!DirectoryExists(directory))
                    ReportEntry(archive, path,
                                "its directory cannot be created (something else is in its place); not extracted");
                else ReportEntry(archive, path, "not extracted: unsafe name, or the file cannot be created here");
                status = kExitFailure;
            }
        };

        try {
            component.ExpandFiles(archive, &selection);
            // selection now holds the paths written.
            reportOutcomes(selection, attempted.size());
            break;
        } catch (const EDamagedArchive& e) {
            bar.Clear();
            if (contents.Damage.empty()) Report(archive, e.Message());
            status = kExitFailure;
            break;
        } catch (const vcl::Exception& e) {
            if (attempted.empty()) throw FileError(archive, Explained(e));
            // The entries before the failing one went through the same checks as in a
            // finished pass; what exists now was written.
            vcl::TStringList written;
            for (size_t i = 0; i + 1 < attempted.size(); ++i)
                if (approved[i] && vcl::FileExists(attempted[i])) written.Add(attempted[i]);
            reportOutcomes(written, attempted.size() - 1);
            ReportEntry(archive, attempted.back(), Explained(e));
            status = kExitFailure;
            if (EndsTheRun(e)) break;
            std::unordered_set<std::string> done;
            for (size_t i = 0; i < attempted.size() && i < order.size(); ++i)
                done.insert(vcl::UpperCase(order[i]->Name));
            std::vector<std::string> rest;
            for (const std::string& name : remaining)
                if (done.count(vcl::UpperCase(name)) == 0) rest.push_back(name);
            if (rest.size() == remaining.size()) break;  // no progress: stop rather than loop
            remaining = std::move(rest);
        }
    }
    bar.Clear();
    return status;
}

}  // namespace brevix::cli
