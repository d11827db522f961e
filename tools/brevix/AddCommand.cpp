// add: files and masks into a new or updated archive.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <unordered_set>
#include <vector>

#include "ArchiveFiles.h"
#include "Commands.h"
#include "InOrderWork.h"
#include "Messages.h"
#include "ParallelEntries.h"
#include "ProgressBar.h"
#include "Text.h"
#include "archive/BuildArchive.h"
#include "archive/FileLists.h"
#include "vcl/FileAttributes.h"
#include "vcl/FileRoutines.h"

namespace brevix::cli {

namespace {

bool HasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileState{st.st_size, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The stored name of a path: leading '/' and everything up to the last ".." part are taken
// off, so that the entry extracts below the target directory and can be found by the name
// a user types. `removed` gets what was taken off ("/", "../", "/usr/../").
std::string StorableName(const std::string& path, std::string& removed) {
    size_t keepFrom = 0;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(start, slash - start);
        const bool leading = start == keepFrom;
        if (part == ".." || (leading && (part.empty() || part == "."))) keepFrom = std::min(slash + 1, path.size());
        start = slash + 1;
    }
    removed = path.substr(0, keepFrom);
    return path.substr(keepFrom);
}

struct Candidate {
    std::string Path;
    int64_t Size = 0;
};

class FileCollector {
public:
    FileCollector(TBrevix& component, const Options& options, const std::string& archive) : FOptions(options) {
        struct stat st {};
        if (stat(archive.c_str(), &st) == 0) FArchive = st;
        if (!options.Directory.empty()) FBase = WithoutDotSlash(component.TargetPath());
    }

    // Adds the files one operand stands for; false when it stands for none.
    bool Collect(const std::string& operand, std::vector<Candidate>& files) {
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
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) {
            Report(path, "No such file or directory");
            return false;
        }
        if (stat(path.c_str(), &st) != 0) {
            Report(path, "is a dangling link");
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            Report(path, "is not a regular file");
            return false;
        }
        AddFile(path, st, files);
        return true;
    }

    int Skipped() const { return FSkipped; }
    int Excluded() const { return FExcluded; }

private:
    // The walk takes every regular file whose name matches the mask by the component's own
    // rules, dot-files included; whatever it cannot take is named and counted.
    bool AddMatching(const std::string& dir, const std::string& mask, std::vector<Candidate>& files) {
        const size_t before = files.size();
        const int skippedBefore = FSkipped + FExcluded;
        Walk(dir, mask, files);
        if (files.size() == before && FSkipped + FExcluded == skippedBefore) {
            Report(dir + mask, "no files match");
            return false;
        }
        return true;
    }

    void Walk(const std::string& dir, const std::string& mask, std::vector<Candidate>& files) {
        DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
        if (handle == nullptr) {
            Skip(dir, std::string("cannot be read: ") + std::strerror(errno));
            return;
        }
        std::vector<std::string> names;
        while (const dirent* entry = readdir(handle)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(handle);
        // The same tree gives the same archive on every run.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = dir + name;
            const bool matches = MatchFileMask(name, mask);
            struct stat link {};
            struct stat st {};
            if (lstat(path.c_str(), &link) != 0) continue;  // gone since it was listed
            if (Excluded(path)) {
                ++FExcluded;
                continue;
            }
            if (S_ISDIR(link.st_mode)) {
                if (FOptions.Recursive) Walk(path + "/", mask, files);
                else if (matches) Skip(path, "is a directory (-r walks into it)");
                continue;
            }
            if (!matches) continue;
            if (stat(path.c_str(), &st) != 0) Skip(path, "is a dangling link");
            // A link back up the tree would make the walk endless.
            else if (S_ISDIR(st.st_mode)) Skip(path, "is a link to a directory, which is not followed");
            else if (!S_ISREG(st.st_mode)) Skip(path, "is not a regular file");
            else AddFile(path, st, files);
        }
    }

    bool Excluded(const std::string& path) const {
        const std::string name = vcl::ExtractFileName(path);
        std::string relative = path;
        if (!FBase.empty() && path.compare(0, FBase.size(), FBase) == 0) relative.erase(0, FBase.size());
        std::string removed;
        const std::string stored = EntryNameFromArgument(StorableName(relative, removed));
        for (const std::string& mask : FOptions.Excludes) {
            const bool withPath = mask.find('/') != std::string::npos || mask.find('\\') != std::string::npos;
            if (withPath ? EntryMatches(stored, mask) : MatchFileMask(name, mask)) return true;
        }
        return false;
    }

    void Skip(const std::string& path, const std::string& why) {
        Notice("skipped " + Printable(path) + ": " + why);
        ++FSkipped;
    }

    void AddFile(const std::string& path, const struct stat& st, std::vector<Candidate>& files) {
        // The archive is not put into itself.
        if (FArchive && st.st_dev == FArchive->st_dev && st.st_ino == FArchive->st_ino) {
            Notice("skipped " + Printable(path) + ": it is the archive itself");
            return;
        }
        if (Excluded(path)) {
            ++FExcluded;
            return;
        }
        files.push_back({path, static_cast<int64_t>(st.st_size)});
    }

    const Options& FOptions;
    std::string FBase;
    std::optional<struct stat> FArchive;
    int FSkipped = 0;
    int FExcluded = 0;
};

// The packed date of a file as entries store it, or -1.
int64_t FileDate(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    const int32_t date = vcl::FileGetDate(fd);
    close(fd);
    return date < 0 ? -1 : static_cast<uint32_t>(date);
}

// What the handler decided for one offered file.
struct Offer {
    std::string Path;
    std::string Answer;  // the name handed back; empty when the file was left out here
    bool Renamed = false;
    std::optional<FileState> Before;  // size and time just before it is read
    std::string Label;                // what the progress bar shows for it
    int64_t Size = 0;
};

// The progress bar over the files offered, in order. On one thread each offered file
// begins its item when it is offered; on several, files are offered ahead of their
// coding, so an entry's item (and those of files offered before it and left out) begins
// when its turn comes.
class AddProgress {
public:
    AddProgress(ProgressBar& bar, const std::vector<Offer>& offers) : FBar(bar), FOffers(offers) {}

    void Offered(bool ahead) {
        if (!ahead) Begin(FOffers.size() - 1);
    }
    void Taken() { FEntryOffers.push_back(FOffers.size() - 1); }
    // Only the latest report of an entry may be seen; each run still begins at 0.
    void EntryProgress(size_t entry, int32_t percent) {
        const size_t offer = FEntryOffers[entry];
        if (FBegun < offer + 1) {
            while (FBegun < offer + 1) Begin(FBegun);
            FBar.Update(0);
        }
        FBar.Update(percent);
    }

private:
    void Begin(size_t offer) {
        FBar.BeginItem(FOffers[offer].Label, FOffers[offer].Size);
        FBegun = offer + 1;
    }
    ProgressBar& FBar;
    const std::vector<Offer>& FOffers;
    std::vector<size_t> FEntryOffers;  // the offer each entry came from
    size_t FBegun = 0;                 // offers whose item has begun
};

// The directory an archive is written in, for the entries that wait on disk.
std::string DirectoryOf(const std::string& archive) {
    const std::string dir = vcl::ExtractFilePath(archive);
    return dir.empty() ? std::string(".") : dir;
}

}  // namespace

int RunAdd(const Options& options, int32_t key) {
    const std::string& archive = options.Operands[0];
    TBrevix component;
    component.SetKey(key);
    component.SetCompressionLevel(options.Level);
    if (!options.Directory.empty()) component.SetTargetPath(WithoutDotSlash(options.Directory));

    // An existing file must be an archive before anything is written next to it.
    std::vector<ArchiveEntry> existing;
    if (vcl::FileExists(archive)) existing = ScanArchive(component, archive);

    int status = kExitOk;
    std::vector<Candidate> candidates;
    FileCollector collector(component, options, archive);
    for (size_t i = 1; i < options.Operands.size(); ++i)
        if (!collector.Collect(options.Operands[i], candidates)) status = kExitFailure;
    if (candidates.empty()) {
        Report(archive, "nothing to add; the archive is left as it was");
        return kExitFailure;
    }

    vcl::TStringList files;
    int64_t total = 0;
    for (const Candidate& candidate : candidates) {
        files.Add(candidate.Path);
        total += candidate.Size;
    }

    // The component offers each file's name before it opens the file. The answer is the
    // name to store: nothing above the target, and (with -u) nothing that is up to date.
    std::vector<Offer> offers;
    std::set<std::string> removedPrefixes;
    int upToDate = 0;
    const int jobs =
        std::min<int>(options.Jobs > 0 ? options.Jobs : DefaultJobs(), static_cast<int>(candidates.size()));
    ProgressBar bar(true);
    bar.SetTotal(total);
    bar.Attach(component);
    AddProgress progress(bar, offers);
    component.OnCheckFile = [&](std::string& name, TCProcessMode) {
        const size_t index = offers.size();
        Offer offer{index < candidates.size() ? candidates[index].Path : name, name, false, std::nullopt, {}, 0};
        std::string removed;
        const std::string storable = StorableName(name, removed);
        if (!removed.empty() && removedPrefixes.insert(removed).second)
            Notice("removing leading '" + Printable(removed) + "' from stored names");
        if (storable.empty()) {
            Report(offer.Path, "has no name left to store; left out");
            status = kExitFailure;
            offer.Answer.clear();
        } else {
            offer.Answer = storable;
            offer.Renamed = storable != name;
        }
        if (!offer.Answer.empty() && options.Update) {
            const std::string entryName = EntryNameFromArgument(offer.Answer);
            for (const ArchiveEntry& entry : existing) {
                const int64_t date = FileDate(offer.Path);
                if (vcl::CompareText(entry.Name, entryName) == 0 && date >= 0 && date <= entry.Info.FileDate) {
                    offer.Answer.clear();
                    ++upToDate;
                    break;
                }
            }
        }
        if (!offer.Answer.empty() && storable.find('\\') != std::string::npos)
            Notice("warning: " + Printable(storable) +
                   ": the '\\' in this name becomes a directory separator when it is extracted");
        offer.Label = offer.Answer.empty() ? name : offer.Answer;
        offer.Size = index < candidates.size() ? candidates[index].Size : 0;
        if (!offer.Answer.empty()) offer.Before = StateOf(offer.Path);
        name = offer.Answer;
        offers.push_back(offer);
        progress.Offered(jobs > 1);
    };
    try {
        if (jobs > 1) {
            ParallelEntries how;
            how.Jobs = jobs;
            how.SpillDirectory = DirectoryOf(archive);
            how.Taken = [&] { progress.Taken(); };
            how.Progress = [&](size_t entry, int32_t percent) { progress.EntryProgress(entry, percent); };
            BuildArchiveFile(archive, files, [&](vcl::TStream& dest) {
                CompressFilesInParallel(component, dest, files, options.Method, how);
            });
        } else {
            component.CompressFiles(archive, files, options.Method);
        }
    } catch (const EInsufficientDiskSpace& e) {
        throw FileError(archive,
                        "cannot be written, the disk may be full; the archive is left as it was (" + e.Message() + ")");
    } catch (const vcl::Exception& e) {
        throw FileError(archive, e.Message());
    }
    bar.Clear();

    // The new entries lead the archive, in the order of files.
    const std::vector<ArchiveEntry> entries = ScanArchive(component, archive);

    // files now holds the stored name of each file taken, in order; the others could not be read.
    int stored = 0;
    for (const Offer& offer : offers) {
        if (offer.Answer.empty()) continue;
        std::string expected = EntryNameFromArgument(offer.Answer);
        if (offer.Renamed) expected = StripDrive(expected);
        if (stored < files.Count() && files[stored] == expected) {
            Notice("added " + Printable(files[stored]));
            const std::optional<FileState> now = StateOf(offer.Path);
            const int32_t size = static_cast<size_t>(stored) < entries.size() ? entries[stored].Info.OriginalSize : -1;
            if (!offer.Before || !now || *now != *offer.Before || size != offer.Before->Size) {
                Report(offer.Path, "changed while it was read; stored the " + std::to_string(size) + " bytes read");
                status = kExitFailure;
            }
            ++stored;
        } else {
            Report(offer.Path, "cannot be read; left out");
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
    std::string summary = std::to_string(stored) + (stored == 1 ? " file added" : " files added");
    if (upToDate > 0) summary += ", " + std::to_string(upToDate) + " up to date";
    if (collector.Excluded() > 0) summary += ", " + std::to_string(collector.Excluded()) + " excluded";
    if (collector.Skipped() > 0)
        summary += ", " + std::to_string(collector.Skipped()) + (collector.Skipped() == 1 ? " item" : " items") +
                   " skipped (named above)";
    Notice(summary);
    return status;
}

}  // namespace brevix::cli
