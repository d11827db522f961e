// Expanding archive entries into files below the target directory, or into a stream.
#include <memory>
#include <optional>

#include "archive/Archiver.h"
#include "archive/EntryWalk.h"
#include "archive/ExpandEntry.h"
#include "archive/FileLists.h"
#include "vcl/FileAttributes.h"
#include "vcl/FileRoutines.h"
#include "vcl/FileSearch.h"

namespace brevix {

std::unique_ptr<vcl::THandleStream> OpenTargetFile(TBrevix& component, const TExpandTarget& target,
                                                   int32_t originalSize) {
    // A name that would lead outside the target directory is a file that cannot be created.
    if (target.Unsafe) throw vcl::EFOpenError("Cannot create file \"" + target.Path + "\". Unsafe entry name");
    if (component.CheckDiskSpace(target.Path) < originalSize)
        throw EInsufficientDiskSpace(kNotEnoughSpaceToExpand + target.Path);
    return CreateTargetFile(target, component.MakeDirectories());
}

void ExpandEntryInto(TBrevix& component, vcl::TStream& archive, const TArchiveEntryHeader& entry, const std::string& id,
                     const TExpandTarget& target, std::unique_ptr<vcl::THandleStream> file) {
    const int attributes = static_cast<int16_t>(entry.Attributes);
    try {
        component.DoExpand(*file, archive, entry.CompressedSize, entry.OriginalSize, entry.Checksum,
                           static_cast<TCodingMethod>(entry.Method), id, entry.LockFlag);
    } catch (const EInvalidKey&) {
        // Only the file this call created goes, should the name lead elsewhere by now.
        if (NamesFile(target.Path, *file)) vcl::DeleteFile(target.Path);
        throw;
    } catch (...) {
        // Attributes go through the open file, never through a name that may have changed.
        if ((attributes & vcl::faReadOnly) != 0) MarkReadOnly(*file);
        throw;
    }
    // An entry made from a stream has date 0, which is no valid date: left as it is.
    vcl::FileSetDate(file->Handle(), static_cast<int32_t>(entry.FileDate));
    if ((attributes & vcl::faReadOnly) != 0) MarkReadOnly(*file);
}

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
    if (List != nullptr) selection.emplace(*List, EntryNamesWithinTotal(Stream, header.OriginalSize));
    TEntryWalk walk(Stream, header.OriginalSize, TEntryWalk::UpToTotal);
    while (walk.Next()) {
        if (selection && !selection->Selects(walk.Name())) continue;

        TExpandTarget target = TargetForEntry(walk.Name(), component.TargetPath(), component.AllowRootedNames());
        if (component.OnCheckFile) {
            std::string answer = target.Path;
            component.OnCheckFile(answer, cmExpand);
            if (answer.empty()) continue;
            if (answer == "*") break;
            if (answer != target.Path) {
                // The application's own choice of place is used as given.
                target = TExpandTarget{answer, 0, false, false};
            }
        }
        std::unique_ptr<vcl::THandleStream> file;
        try {
            file = OpenTargetFile(component, target, walk.Header().OriginalSize);
        } catch (const vcl::EFOpenError&) {
            if (component.ExceptionOnFileError()) throw;
            continue;
        }
        ExpandEntryInto(component, Stream, walk.Header(), id, target, std::move(file));
        written.Add(target.Path);
    }
    walk.RaiseDamage();

    if (List != nullptr) List->Assign(written);
}

void TArchiver::ExpandStreamFromArchive(TBrevix& component, const std::string& ArchiveName, vcl::TStream& Dest,
                                        const std::string& Filename) const {
    vcl::TFileStream archive(ArchiveName, vcl::fmOpenRead | vcl::fmShareExclusive);
    TBrevixHeader header{};
    std::string id;
    component.CheckHeader(archive, header, id);
    // An entry of exactly the name asked for wins over names equal to it ignoring case.
    vcl::TStringList wanted{Filename};
    const TEntrySelection selection(wanted, EntryNamesWithinTotal(archive, header.OriginalSize));
    TEntryWalk walk(archive, header.OriginalSize, TEntryWalk::UpToTotal);
    while (walk.Next()) {
        const TArchiveEntryHeader& entry = walk.Header();
        if (selection.Selects(walk.Name()))
            component.DoExpand(Dest, archive, entry.CompressedSize, entry.OriginalSize, entry.Checksum,
                               static_cast<TCodingMethod>(entry.Method), id, entry.LockFlag);
    }
    walk.RaiseDamage();
}

}  // namespace brevix
