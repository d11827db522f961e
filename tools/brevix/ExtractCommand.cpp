// extract: entries of an archive into files below -C DIR.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "ArchiveFiles.h"
#include "Commands.h"
#include "Messages.h"
#include "ProgressBar.h"
#include "Text.h"
#include "vcl/FileRoutines.h"

namespace brevix::cli {

namespace {

bool DirectoryExists(const std::string& path) {
    struct stat st{};
    return stat(path.empty() ? "." : path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
    // The selection: the names asked for, or every entry. A list (rather than none) also
    // gives back the paths written.
    vcl::TStringList selection;
    if (options.Operands.size() > 1) {
        for (size_t i = 1; i < options.Operands.size(); ++i) {
            const std::string name = EntryNameFromArgument(options.Operands[i]);
            if (HasEntry(entries, name)) {
                selection.Add(name);
            } else {
                ReportEntry(archive, options.Operands[i], "not in the archive");
                status = kExitFailure;
            }
        }
        if (selection.Count() == 0) return status;
    } else {
        for (const ArchiveEntry& entry : entries) selection.Add(entry.Name);
    }

    // The component names each file before it writes it. The answer is the same path, so
    // its own checks of the place (nothing outside DIR) stay in force.
    std::vector<std::string> attempted;
    ProgressBar bar(true);
    bar.Attach(component);
    component.OnCheckFile = [&](std::string& path, TCProcessMode) {
        attempted.push_back(path);
        bar.SetLabel(path);
    };
    try {
        component.ExpandFiles(archive, &selection);
    } catch (const EDamagedArchive& e) {
        bar.Clear();
        if (contents.Damage.empty()) Report(archive, e.Message());
        return kExitFailure;
    } catch (const vcl::Exception& e) {
        if (attempted.empty()) throw FileError(archive, e.Message());
        ReportEntry(archive, attempted.back(), e.Message());
        return kExitFailure;
    }
    bar.Clear();

    // selection now holds the paths written; a file named but not written could not be created.
    std::unordered_set<std::string> written;
    for (int i = 0; i < selection.Count(); ++i) written.insert(selection[i]);
    for (const std::string& path : attempted) {
        if (written.count(path) != 0) {
            Notice("extracted " + Printable(path));
            continue;
        }
        const std::string directory = vcl::ExtractFilePath(path);
        if (!options.MakeDirectories && !DirectoryExists(directory))
            ReportEntry(archive, path, "not extracted: its directory does not exist (-p creates it)");
        else
            ReportEntry(archive, path, "not extracted: unsafe name, or the file cannot be created here");
        status = kExitFailure;
    }
    return status;
}

}  // namespace brevix::cli
