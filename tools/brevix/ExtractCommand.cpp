// extract: entries of an archive into files below -C DIR.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "ArchiveFiles.h"
#include "Commands.h"
#include "Messages.h"
#include "Overwrite.h"
#include "ProgressBar.h"
#include "Text.h"
#include "archive/EntryWalk.h"
#include "archive/ExpandEntry.h"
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

// An existing file is replaced only as the options say; false leaves the entry out.
bool Approve(const std::string& archive, const std::string& path, const Options& options, int& status) {
    if (!OutputExists(path)) return true;
    if (DirectoryExists(path)) {
        ReportEntry(archive, path, "not extracted: a directory of that name is in the way");
        status = kExitFailure;
        return false;
    }
    switch (DecideExisting(path, options)) {
        case ExistingFile::Replace: return true;
        case ExistingFile::Keep: Notice("kept " + Printable(path) + " as it was"); return false;
        case ExistingFile::Refuse:
            ReportEntry(archive, path, std::string("not extracted: ") + kExistsMessage + ", --keep leaves it");
            status = kExitFailure;
            return false;
    }
    return false;
}

// A file that cannot be created: says why as far as it can be told.
void ReportNotCreated(const std::string& archive, const std::string& path, const Options& options) {
    const std::string directory = vcl::ExtractFilePath(path);
    if (!options.MakeDirectories && !DirectoryExists(directory))
        ReportEntry(archive, path, "not extracted: its directory does not exist (-p creates it)");
    else if (!DirectoryExists(directory))
        ReportEntry(archive, path, "its directory cannot be created (something else is in its place); not extracted");
    else ReportEntry(archive, path, "not extracted: unsafe name, or the file cannot be created here");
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
    vcl::TStringList selection;
    std::unordered_set<std::string> selectedKeys;
    for (size_t index : chosen)
        if (selectedKeys.insert(vcl::UpperCase(entries[index].Name)).second) selection.Add(entries[index].Name);

    int64_t total = 0;
    for (size_t index : chosen) total += entries[index].Info.OriginalSize;
    ProgressBar bar(true);
    bar.SetTotal(total);
    bar.Attach(component);

    // One walk over the entries, as the component expands them: up to the header's total,
    // every entry of a selected name in stored order. A failure inside one entry is
    // reported and the walk goes on with the next, unless the next would fail the same way.
    std::unique_ptr<vcl::TFileStream> file;
    TBrevixHeader header{};
    std::string id;
    try {
        file = std::make_unique<vcl::TFileStream>(archive, vcl::fmOpenRead | vcl::fmShareExclusive);
        component.CheckHeader(*file, header, id);
    } catch (const vcl::Exception& e) {
        throw FileError(archive, Explained(e));
    }
    const TEntrySelection selects(selection, EntryNamesWithinTotal(*file, header.OriginalSize));
    TEntryWalk walk(*file, header.OriginalSize, TEntryWalk::UpToTotal);
    while (walk.Next()) {
        if (!selects.Selects(walk.Name())) continue;
        const TExpandTarget target = TargetForEntry(walk.Name(), component.TargetPath(), component.AllowRootedNames());
        const std::string& path = target.Path;
        bar.BeginItem(path, walk.Header().OriginalSize);
        if (!Approve(archive, path, options, status)) continue;
        try {
            std::unique_ptr<vcl::THandleStream> out;
            try {
                out = OpenTargetFile(component, target, walk.Header().OriginalSize);
            } catch (const vcl::EFOpenError&) {
                ReportNotCreated(archive, path, options);
                status = kExitFailure;
                continue;
            }
            ExpandEntryInto(component, *file, walk.Header(), id, target, std::move(out));
            Notice("extracted " + Printable(path));
        } catch (const vcl::Exception& e) {
            ReportEntry(archive, path, Explained(e));
            status = kExitFailure;
            if (EndsTheRun(e)) break;
        }
    }
    if (walk.Damage() != TEntryDamage::None) {
        bar.Clear();
        // Only when the archive changed since it was read: the damage was said first otherwise.
        if (contents.Damage.empty()) Report(archive, EDamagedArchive(walk.DamageText()).Message());
        status = kExitFailure;
    }
    bar.Clear();
    return status;
}

}  // namespace brevix::cli
