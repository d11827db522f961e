/*
 * Compresses the listed files on several threads while the calling thread alone writes the
 * archive, in list order. For each file it queues a PendingEntry and starts a piece that codes
 * into that entry's own SpillStream; once every thread has a piece, the oldest is awaited and
 * copied to Dest. The pending queue and the order kept by InOrderWork advance together, so their
 * fronts belong to the same file. The archive header is written first to hold its place and again
 * at the end with the total size.
 */
#include "ParallelEntries.h"

#include <atomic>
#include <climits>
#include <deque>
#include <memory>

#include "InOrderWork.h"
#include "SpillStream.h"
#include "archive/ListedFiles.h"
#include "core/ArchiveOperations.h"

namespace brevix::cli {

namespace {

// One file on its way into the archive.
struct PendingEntry {
    std::unique_ptr<vcl::TFileStream> File;
    std::string Name;
    TArchiveEntryHeader Header{};
    int64_t SizeWhenOpened = 0;
    SpillStream Data;  // the whole entry: header, name and coded data
    // Set by the coding thread and read by the writing one, hence atomic; -1 means no progress has
    // been reported yet.
    std::atomic<int32_t> Percent{-1};

    explicit PendingEntry(const std::string& spillDirectory) : Data(spillDirectory, kEntryMemory) {}
};

}  // namespace

void CompressFilesInParallel(TBrevix& component, vcl::TStream& Dest, vcl::TStringList& List, TCodingMethod Method,
                             const ParallelEntries& how) {
    const int64_t archiveStart = Dest.Position();
    const std::string id = MethodIDs[Method];
    TBrevixHeader header{};
    component.SetHeader(header, id, caMulti, 0);
    Dest.WriteBuffer(&header, kHeaderSize);
    // Kept in 64 bits so that a sum beyond INT32_MAX can be detected before it goes into the
    // 32-bit header field.
    int64_t total = 0;

    InOrderWork work(how.Jobs, component);
    std::deque<std::shared_ptr<PendingEntry>> pending;
    size_t written = 0;
    const auto writeOldest = [&] {
        const std::shared_ptr<PendingEntry> entry = pending.front();
        int32_t shown = -1;
        const auto show = [&] {
            const int32_t percent = entry->Percent;
            if (percent != shown && percent >= 0 && how.Progress) how.Progress(written, shown = percent);
        };
        // The archive's total is checked where one thread checks it: before the entry is coded.
        if (total + entry->SizeWhenOpened > INT32_MAX) throw ESourceTooLarge();
        work.FinishOldest(show);
        // FinishOldest makes no callback once the piece is done, so the last percentage is passed
        // on here.
        show();
        TArchiveEntryHeader coded{};
        std::string name;
        entry->Data.SetPosition(0);
        // The header tells how many bytes were really coded, which can differ from SizeWhenOpened
        // if the file changed meanwhile; the total is therefore checked again below.
        ReadEntryHeader(entry->Data, coded, name);
        // In the VCL a count of 0 copies the whole stream from its start, so the header just read
        // goes along.
        Dest.CopyFrom(entry->Data, 0);
        total += coded.OriginalSize;
        if (total > INT32_MAX) throw ESourceTooLarge();
        pending.pop_front();
        ++written;
    };

    TListedFiles files(component, List);
    while (true) {
        // Limits the entries held at once to one per thread: with 4 jobs, the fifth file is opened
        // only after the first entry is written.
        if (work.Full()) writeOldest();
        bool taken;
        try {
            taken = files.Next();
        } catch (...) {
            // A file that must open and does not ends the run after the entries before it.
            while (!pending.empty()) writeOldest();
            // If one of the earlier entries fails while being written, its error leaves the loop
            // above in place of this one.
            throw;
        }
        if (!taken) break;
        if (how.Taken) how.Taken();
        auto entry = std::make_shared<PendingEntry>(how.SpillDirectory);
        entry->File = files.TakeFile();
        entry->Name = files.Name();
        entry->Header = files.Header();
        entry->SizeWhenOpened = entry->File->Size();
        pending.push_back(entry);
        // The piece shares ownership of the entry, which therefore survives until the worker is
        // done even if an exception unwinds pending first.
        work.Start([entry, id, Method, &work](TBrevix& coder) {
            coder.OnShowProgress = [&](int32_t& percent) {
                entry->Percent = percent;
                // Given up: the entry is cut short and dropped.
                if (work.Stopping()) percent = -1;
            };
            std::string codedId = id;
            try {
                coder.CompressStreamToArchiveStream(entry->Data, *entry->File, entry->Name, entry->Header, codedId,
                                                    Method);
            } catch (...) {
                // The callback refers to this piece's captures while the component lives on for
                // later pieces, so it is removed on both ways out.
                coder.OnShowProgress = nullptr;
                throw;
            }
            coder.OnShowProgress = nullptr;
            // Closes the file as soon as it is coded, not when its turn to be written comes.
            entry->File.reset();
        });
    }
    while (!pending.empty()) writeOldest();

    header.OriginalSize = static_cast<int32_t>(total);
    // Dest must be seekable, and it is left just past the header, not at the end of the archive.
    Dest.SetPosition(archiveStart);
    Dest.WriteBuffer(&header, kHeaderSize);
}

}  // namespace brevix::cli
