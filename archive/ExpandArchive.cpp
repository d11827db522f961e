// Expanding archive entries into files below the target directory, or into a stream.
#include <memory>
#include <optional>

#include "archive/EntryWalk.h"
#include "archive/ExpandTargets.h"
#include "archive/FileLists.h"
#include "archive/Archiver.h"
#include "vcl/FileAttributes.h"
#include "vcl/FileRoutines.h"
#include "vcl/FileSearch.h"

namespace brevix {

void TArchiver::ExpandFilesFromStream(TBrevix& component, vcl::TStream& Stream, vcl::TStringList* List) const {
    vcl::TStringList written;
    TBrevixHeader header{};
    std::string id;
    component.CheckHeader(Stream, header, id);

    // The walk ends once the entries passed add up to the archive's total, so bytes
    // behind the archive are never taken for entries. Every entry passed counts, also
    // one the handler or the file system left out, so the walk always ends where the
    // archive does; the stream ending first is damage.
    std::optional<TEntrySelection> selection;
    if (List != nullptr) selection.emplace(*List, EntryNamesWithinTotal(component, Stream, header.OriginalSize));
    int64_t passed = 0;
    TArchiveEntryHeader entry{};
    std::string name;
    while (passed < header.OriginalSize) {
        ReadEntryWithinTotal(component, Stream, entry, name, passed, header.OriginalSize);
        passed += entry.OriginalSize;
        const int64_t dataStart = Stream.Position();
        if (selection && !selection->Selects(name)) {
            SkipToNextEntry(Stream, dataStart, entry);
            continue;
        }

        TExpandTarget target = TargetForEntry(name, component.TargetPath(), component.AllowRootedNames());
        if (component.OnCheckFile) {
            std::string answer = target.Path;
            component.OnCheckFile(answer, cmExpand);
            if (answer.empty()) {
                SkipToNextEntry(Stream, dataStart, entry);
                continue;
            }
            if (answer == "*") break;
            if (answer != target.Path) {
                // The application's own choice of place is used as given.
                target = TExpandTarget{answer, 0, false, false};
            }
        }
        if (target.Unsafe) {
            // A name that would lead outside the target directory is a file that cannot be created.
            if (component.ExceptionOnFileError())
                throw vcl::EFOpenError("Cannot create file \"" + target.Path + "\". Unsafe entry name");
            SkipToNextEntry(Stream, dataStart, entry);
            continue;
        }
        if (component.CheckDiskSpace(target.Path) < entry.OriginalSize)
            throw EInsufficientDiskSpace(kNotEnoughSpaceToExpand + target.Path);
        std::unique_ptr<vcl::THandleStream> file;
        try {
            file = CreateTargetFile(target, component.MakeDirectories());
        } catch (const vcl::EFOpenError&) {
            if (component.ExceptionOnFileError()) throw;
            SkipToNextEntry(Stream, dataStart, entry);
            continue;
        }

        const int attributes = static_cast<int16_t>(entry.Attributes);
        try {
            component.DoExpand(*file, Stream, entry.CompressedSize, entry.OriginalSize, entry.Checksum,
                               static_cast<TCodingMethod>(entry.Method), id, entry.LockFlag);
        } catch (const EInvalidKey&) {
            // Only the file this call created goes, should the name lead elsewhere by now.
            if (NamesFile(target.Path, *file)) vcl::DeleteFile(target.Path);
            file.reset();
            throw;
        } catch (...) {
            // Attributes go through the open file, never through a name that may have changed.
            if ((attributes & vcl::faReadOnly) != 0) MarkReadOnly(*file);
            throw;
        }
        // An entry made from a stream has date 0, which is no valid date: left as it is.
        vcl::FileSetDate(file->Handle(), static_cast<int32_t>(entry.FileDate));
        written.Add(target.Path);
        if ((attributes & vcl::faReadOnly) != 0) MarkReadOnly(*file);
        file.reset();
        SkipToNextEntry(Stream, dataStart, entry);
    }

    if (List != nullptr) List->Assign(written);
}

void TArchiver::ExpandFiles(TBrevix& component, const std::string& ArchiveName, vcl::TStringList* List) const {
    vcl::TFileStream archive(ArchiveName, vcl::fmOpenRead | vcl::fmShareExclusive);
    component.ExpandFilesFromStream(archive, List);
}

void TArchiver::ExpandStreamFromArchive(TBrevix& component, const std::string& ArchiveName, vcl::TStream& Dest,
                                        const std::string& Filename) const {
    vcl::TFileStream archive(ArchiveName, vcl::fmOpenRead | vcl::fmShareExclusive);
    TBrevixHeader header{};
    std::string id;
    component.CheckHeader(archive, header, id);
    // An entry of exactly the name asked for wins over names equal to it ignoring case.
    vcl::TStringList wanted{Filename};
    const TEntrySelection selection(wanted, EntryNamesWithinTotal(component, archive, header.OriginalSize));
    int64_t passed = 0;
    TArchiveEntryHeader entry{};
    std::string name;
    while (passed < header.OriginalSize) {
        ReadEntryWithinTotal(component, archive, entry, name, passed, header.OriginalSize);
        passed += entry.OriginalSize;
        const int64_t dataStart = archive.Position();
        if (selection.Selects(name))
            component.DoExpand(Dest, archive, entry.CompressedSize, entry.OriginalSize, entry.Checksum,
                               static_cast<TCodingMethod>(entry.Method), id, entry.LockFlag);
        SkipToNextEntry(archive, dataStart, entry);
    }
}

}  // namespace brevix
