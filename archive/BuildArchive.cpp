// Writing archive entries: one from a stream, a whole archive from a list of files,
// and a new or updated archive file.
#include "archive/BuildArchive.h"

#include <algorithm>
#include <climits>
#include <vector>
#include <memory>

#include "archive/ArchiveReplacement.h"
#include "archive/EntryWalk.h"
#include "archive/Archiver.h"
#include "archive/FileLists.h"
#include "archive/ListedFiles.h"
#include "vcl/FileRoutines.h"

namespace brevix {

namespace {

// Cuts off bytes behind `end` that this call added to dest; bytes dest held before stay.
void TrimAddedTail(vcl::TStream& dest, int64_t end, int64_t sizeBefore) {
    const int64_t keep = std::max(end, sizeBefore);
    if (dest.Size() > keep) {
        try {
            dest.SetSize(keep);
        } catch (const vcl::EStreamError&) {
            // A stream that cannot be shortened keeps its tail.
        }
    }
    dest.SetPosition(end);
}

// Watches the progress handler during one coding run and tells whether the run was
// cancelled. The closing report of a finished run is not a cancellation: its answer
// is ignored by the engine.
class CancelWatch {
public:
    explicit CancelWatch(TShowProgressEvent& handler) : FHandler(handler), FSaved(handler) {
        if (FSaved) {
            FHandler = [this](int32_t& percentage) {
                FSaved(percentage);
                FAnswers.push_back(percentage);
            };
        }
    }
    ~CancelWatch() { FHandler = FSaved; }
    CancelWatch(const CancelWatch&) = delete;
    CancelWatch& operator=(const CancelWatch&) = delete;

    void StartRun() { FAnswers.clear(); }
    // A run is cancelled when its opening report (then the only one) or any report
    // before the closing one was answered with -1.
    bool RunCancelled() const {
        const size_t n = FAnswers.size();
        for (size_t i = 0; i < n; ++i)
            if (FAnswers[i] == -1 && (i + 1 < n || n == 1)) return true;
        return false;
    }

private:
    TShowProgressEvent& FHandler;
    TShowProgressEvent FSaved;
    std::vector<int32_t> FAnswers;
};

}  // namespace

void TArchiver::CompressStreamToArchiveStream(TBrevix& component, vcl::TStream& Dest, vcl::TStream& Source,
                                              const std::string& Filename, const TArchiveEntryHeader& FileHeader,
                                              std::string& CompressID, TCodingMethod Method) const {
    TArchiveEntryHeader header = FileHeader;
    const int64_t sourceStart = Source.Position();
    const int64_t count = std::max<int64_t>(Source.Size() - sourceStart, 0);
    if (count > INT32_MAX) throw ESourceTooLarge();
    const int64_t entryStart = Dest.Position();
    const int64_t destSizeBefore = Dest.Size();

    WriteEntryHeader(Dest, header, Filename);
    const int64_t dataStart = Dest.Position();
    if (Method == coCustom && !component.OnCompress) Method = coNone;

    CancelWatch watch(component.OnShowProgress);
    int32_t checksum = 0;
    int32_t coded = 0;
    try {
        watch.StartRun();
        coded = component.DoCompress(Dest, Source, Method, CompressID, checksum);
    } catch (const EUnableToCompress&) {
        // Store instead. The abandoned attempt may have written past what the stored
        // copy overwrites (a custom handler is not held to any limit): cut that off.
        Method = coNone;
        Dest.SetPosition(dataStart);
        Source.SetPosition(sourceStart);
        watch.StartRun();
        coded = component.DoCompress(Dest, Source, coNone, CompressID, checksum);
        TrimAddedTail(Dest, Dest.Position(), destSizeBefore);
    }
    if (watch.RunCancelled()) {
        // A cut-short entry would claim data it does not hold: leave no entry at all.
        TrimAddedTail(Dest, entryStart, destSizeBefore);
        return;
    }

    // A file that shrinks or grows while it is read is stored as it was read: the header
    // gives the size of the data actually coded, never the size seen before.
    const int64_t taken = Method == coCustom ? count : Source.Position() - sourceStart;
    if (taken > INT32_MAX) throw ESourceTooLarge();
    const int64_t entryEnd = Dest.Position();
    header.CompressedSize = coded;
    header.OriginalSize = static_cast<int32_t>(taken);
    header.Method = Method;
    header.Checksum = checksum;
    // Any nonzero key scrambles the data, so any nonzero key marks the entry locked.
    header.LockFlag = component.Key() != 0 ? kLockedFlag : 0;
    Dest.SetPosition(entryStart);
    Dest.WriteBuffer(&header, sizeof header);
    Dest.SetPosition(entryEnd);
    RecordEntry(component, header.OriginalSize,
                header.OriginalSize == 0 ? 100 : PercentOf(header.CompressedSize, header.OriginalSize));
}

void TArchiver::CompressFilesToStream(TBrevix& component, vcl::TStream& Dest, vcl::TStringList& List,
                                      TCodingMethod Method) const {
    const int64_t archiveStart = Dest.Position();
    std::string id = MethodIDs[Method];
    TBrevixHeader header{};
    component.SetHeader(header, id, caMulti, 0);
    Dest.WriteBuffer(&header, kHeaderSize);
    int64_t total = 0;

    TListedFiles files(component, List);
    while (files.Next()) {
        const int64_t size = files.File().Size();
        // The archive's total is a signed 32-bit field; a wrapped total would end every
        // later expansion before its first entry.
        if (total + size > INT32_MAX) throw ESourceTooLarge();

        const int64_t entryStart = Dest.Position();
        CompressStreamToArchiveStream(component, Dest, files.File(), files.Name(), files.Header(), id, Method);
        if (Dest.Position() == entryStart) {
            // The coding was cancelled: the file is left out and nothing further is coded.
            files.Abandon();
            break;
        }
        total += LastEntrySize(component);
        if (total > INT32_MAX) throw ESourceTooLarge();
    }

    for (size_t i = 0; i < 3; ++i) header.CompressID[i] = i < id.size() ? id[i] : ' ';
    header.OriginalSize = static_cast<int32_t>(total);
    Dest.SetPosition(archiveStart);
    Dest.WriteBuffer(&header, kHeaderSize);
}

void BuildArchiveFile(const std::string& ArchiveName, vcl::TStringList& List,
                      const std::function<void(vcl::TStream& Dest)>& writeEntries) {
    // New and updated archives alike are built in a temporary file and renamed at the end,
    // so an interrupted or failed call leaves no archive or the old one.
    TArchiveReplacement replacement(ArchiveName);
    // The file being written must not be read into itself.
    for (const std::string& own : {replacement.TempName(), TempArchiveName(ArchiveName)})
        if (const int self = List.IndexOf(own); self >= 0) List.Delete(self);

    try {
        writeEntries(replacement.Temp());
    } catch (const vcl::EWriteError&) {
        throw EInsufficientDiskSpace(kDiskProtectedOrFull);
    }
    if (replacement.Updating()) {
        try {
            AppendEntriesExcept(replacement.Temp(), replacement.Old(), List);
        } catch (const vcl::EWriteError&) {
            replacement.Keep();  // the old archive is untouched; the new contents so far stay
            throw EInsufficientDiskSpace(kDiskFullOrWriteError);
        }
    }
    replacement.Commit();
}

void TArchiver::CompressFiles(TBrevix& component, const std::string& ArchiveName, vcl::TStringList& List,
                              TCodingMethod Method) const {
    BuildArchiveFile(ArchiveName, List,
                     [&](vcl::TStream& Dest) { CompressFilesToStream(component, Dest, List, Method); });
}

void TArchiver::CompressStreamToArchive(TBrevix& component, const std::string& ArchiveName, vcl::TStream& Source,
                                        const std::string& Filename, TCodingMethod Method) const {
    std::string id = MethodIDs[Method];
    TBrevixHeader header{};
    std::unique_ptr<vcl::TFileStream> file;
    if (vcl::FileExists(ArchiveName)) {
        file = std::make_unique<vcl::TFileStream>(ArchiveName, vcl::fmOpenReadWrite | vcl::fmShareExclusive);
        component.CheckHeader(*file, header, id);
        if (file->Size() < kHeaderSize) {
            // Too short to be an archive: start one over it.
            file->SetPosition(0);
            file->WriteBuffer(&header, kHeaderSize);
        } else {
            file->Seek(0, vcl::soFromEnd);
        }
    } else {
        file = std::make_unique<vcl::TFileStream>(ArchiveName, vcl::fmCreate);
        component.SetHeader(header, id, caMulti, 0);
        file->WriteBuffer(&header, kHeaderSize);
    }

    // A failed call must not leave a half-written entry behind the archive's entries:
    // the file goes back to the length and header it had before.
    const TBrevixHeader headerBefore = header;
    const int64_t entryStart = file->Position();
    auto restore = [&] {
        try {
            file->SetSize(entryStart);
            file->SetPosition(0);
            file->WriteBuffer(&headerBefore, kHeaderSize);
        } catch (const vcl::EStreamError&) {
            // Nothing more can be done for this file; the original failure is what counts.
        }
    };
    try {
        const int64_t count = std::max<int64_t>(Source.Size() - Source.Position(), 0);
        if (static_cast<int64_t>(header.OriginalSize) + count > INT32_MAX) throw ESourceTooLarge();
        const TArchiveEntryHeader entry{};
        CompressStreamToArchiveStream(component, *file, Source, Filename, entry, id, Method);
        if (file->Position() == entryStart) return;  // cancelled: no entry was added
        header.OriginalSize = static_cast<int32_t>(header.OriginalSize + LastEntrySize(component));
        for (size_t i = 0; i < 3; ++i) header.CompressID[i] = i < id.size() ? id[i] : ' ';
        file->SetPosition(0);
        file->WriteBuffer(&header, kHeaderSize);
    } catch (const vcl::EWriteError&) {
        restore();
        throw EInsufficientDiskSpace(kDiskProtectedOrFull);
    } catch (...) {
        restore();
        throw;
    }
}

}  // namespace brevix
