// add: files and masks into a new or updated archive.
#include <sys/stat.h>

#include <algorithm>
#include <optional>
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

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool IsDirectory(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path) {
    struct stat st{};
    return stat(path.c_str(), &st) == 0;
}

std::string WithoutDotSlash(std::string path) {
    while (path.size() > 2 && path.compare(0, 2, "./") == 0) path.erase(0, 2);
    return path;
}

// What tells that a file changed: its size and its modification time.
struct FileState {
    int64_t Size = 0;
    int64_t ModifiedNs = 0;
    bool operator==(const FileState&) const = default;
};

std::optional<FileState> StateOf(const std::string& path) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileState{st.st_size, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

class FileCollector {
public:
    FileCollector(TBrevix& component, const Options& options, const std::string& archive)
        : FComponent(component), FOptions(options) {
        struct stat st{};
        if (stat(archive.c_str(), &st) == 0) FArchive = st;
        if (!options.Directory.empty()) FBase = WithoutDotSlash(component.TargetPath());
    }

    // Adds the files one operand stands for; false when it stands for none.
    bool Collect(const std::string& operand, vcl::TStringList& files) {
        std::string path = WithoutDotSlash(operand);
        // With -C, relative operands are taken inside DIR (as tar does); one already
        // written with DIR in front is taken as it is.
        if (!FBase.empty() && !path.empty() && path[0] != '/' && path.compare(0, FBase.size(), FBase) != 0)
            path = FBase + path;
        // "dir/." is the directory itself, and "." alone the current one, whose files are named plainly.
        if (path == "." || path == "./") return AddMatching("", "*", files);
        if (path.size() > 2 && path.compare(path.size() - 2, 2, "/.") == 0) path.pop_back();
        const std::string name = vcl::ExtractFileName(path);
        if (HasWildcard(name)) return AddMatching(vcl::ExtractFilePath(path), name, files);
        if (IsDirectory(path)) {
            if (path.back() != '/') path += '/';
            return AddMatching(path, "*", files);
        }
        if (!Exists(path)) {
            Report(path, "No such file or directory");
            return false;
        }
        return AddFile(path, files);
    }

private:
    // Masks are matched by the component's own rules. Read-only files are plain data too:
    // every regular file that matches is taken, only directories and special files are not.
    bool AddMatching(const std::string& dir, const std::string& mask, vcl::TStringList& files) {
        vcl::TStringList found;
        FComponent.GetAllFilesInDir(&found, dir, FOptions.Recursive ? mask + "/S" : mask, true);
        bool any = false;
        for (int i = 0; i < found.Count(); ++i) {
            struct stat st{};
            if (stat(found[i].c_str(), &st) == 0 && S_ISREG(st.st_mode)) any = AddFile(found[i], files) || any;
        }
        if (!any) Report(dir + mask, "no files match");
        return any;
    }

    bool AddFile(const std::string& path, vcl::TStringList& files) {
        struct stat st{};
        // The archive is not put into itself.
        if (FArchive && stat(path.c_str(), &st) == 0 && st.st_dev == FArchive->st_dev && st.st_ino == FArchive->st_ino) {
            Notice("skipped " + Printable(path) + ": it is the archive itself");
            return true;
        }
        files.Add(path);
        return true;
    }

    TBrevix& FComponent;
    const Options& FOptions;
    std::string FBase;
    std::optional<struct stat> FArchive;
};

}  // namespace

int RunAdd(const Options& options, int32_t key) {
    const std::string& archive = options.Operands[0];
    TBrevix component;
    component.SetKey(key);
    if (!options.Directory.empty()) component.SetTargetPath(WithoutDotSlash(options.Directory));

    // An existing file must be an archive before anything is written next to it.
    if (vcl::FileExists(archive)) ScanArchive(component, archive);

    int status = kExitOk;
    vcl::TStringList files;
    FileCollector collector(component, options, archive);
    for (size_t i = 1; i < options.Operands.size(); ++i)
        if (!collector.Collect(options.Operands[i], files)) status = kExitFailure;
    if (files.Count() == 0) {
        Report(archive, "nothing to add; the archive is left as it was");
        return kExitFailure;
    }

    // The component tells each entry name before it opens the file: that names the bar
    // and shows which listed files it could not read.
    const std::vector<std::string> paths = [&] {
        std::vector<std::string> all;
        for (int i = 0; i < files.Count(); ++i) all.push_back(files[i]);
        return all;
    }();
    // Each file's size and time just before it is read, to tell one that changed meanwhile.
    std::vector<std::string> offered;
    std::vector<std::optional<FileState>> before;
    ProgressBar bar(true);
    bar.Attach(component);
    component.OnCheckFile = [&](std::string& name, TCProcessMode) {
        before.push_back(offered.size() < paths.size() ? StateOf(paths[offered.size()]) : std::nullopt);
        offered.push_back(name);
        bar.SetLabel(name);
    };
    try {
        component.CompressFiles(archive, files, options.Method);
    } catch (const vcl::Exception& e) {
        throw FileError(archive, e.Message());
    }
    bar.Clear();

    // The new entries lead the archive, in the order of files.
    const std::vector<ArchiveEntry> entries = ScanArchive(component, archive);

    // files now holds the stored name of each file taken, in order; the others could not be read.
    int stored = 0;
    for (size_t i = 0; i < offered.size() && i < paths.size(); ++i) {
        if (stored < files.Count() && files[stored] == EntryNameFromArgument(offered[i])) {
            Notice("added " + Printable(files[stored]));
            const std::optional<FileState> now = StateOf(paths[i]);
            const int32_t size = static_cast<size_t>(stored) < entries.size() ? entries[stored].Info.OriginalSize : -1;
            if (!before[i] || !now || *now != *before[i] || size != before[i]->Size) {
                Report(paths[i], "changed while it was read; stored the " + std::to_string(size) + " bytes read");
                status = kExitFailure;
            }
            ++stored;
        } else {
            Report(paths[i], "cannot be read; left out");
            status = kExitFailure;
        }
    }
    // Names that differ only in case are different files here, but not where case is ignored.
    const std::vector<std::string> clashing = NamesEqualIgnoringCase(entries);
    std::unordered_set<std::string> storedNames;
    for (int i = 0; i < files.Count(); ++i) storedNames.insert(files[i]);
    const bool storedOne = std::any_of(clashing.begin(), clashing.end(),
                                       [&](const std::string& name) { return storedNames.count(name) != 0; });
    if (storedOne) {
        std::string list;
        for (const std::string& name : clashing) list += (list.empty() ? "" : ", ") + Printable(name);
        Report(archive, "warning: entry names that differ only in case: " + list +
                            " (a name given in either case picks its exact match)");
    }
    return status;
}

}  // namespace brevix::cli
