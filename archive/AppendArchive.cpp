// Copying the entries of one archive file into another, except those named in a list.
#include <climits>
#include <cstring>
#include <memory>

#include "archive/EntryWalk.h"
#include "archive/FileLists.h"
#include "archive/Archiver.h"
#include "vcl/FileRoutines.h"

namespace brevix {

void TArchiver::AppendFilesExcept(TBrevix& component, const std::string& DestName, const std::string& SourceName,
                                  vcl::TStringList& ExceptList) const {
    vcl::TFileStream source(SourceName, vcl::fmOpenRead | vcl::fmShareExclusive);
    std::unique_ptr<vcl::TFileStream> dest =
        vcl::FileExists(DestName)
            ? std::make_unique<vcl::TFileStream>(DestName, vcl::fmOpenReadWrite | vcl::fmShareExclusive)
            : std::make_unique<vcl::TFileStream>(DestName, vcl::fmCreate);
    AppendEntriesExcept(component, *dest, source, ExceptList);
}

void AppendEntriesExcept(TBrevix& component, vcl::TStream& destStream, vcl::TStream& source,
                         vcl::TStringList& ExceptList) {
    vcl::TStream* const dest = &destStream;
    dest->SetPosition(0);
    source.SetPosition(0);
    const int64_t sourceSize = source.Size();
    TBrevixHeader sourceHeader{};
    if (sourceSize >= kHeaderSize) {
        source.ReadBuffer(&sourceHeader, kHeaderSize);
        if (std::memcmp(sourceHeader.Signature, kSignature, sizeof kSignature) != 0) throw EInvalidHeader();
        // The identifier is not checked, so archives of custom methods can be edited
        // without a recognizing handler.
        if (sourceHeader.ArchiveType != caMulti) throw EInvalidHeaderArchiveType(kArchiveTypeMustBeMulti);
    }
    if (sourceSize <= kHeaderSize + static_cast<int64_t>(sizeof(TArchiveEntryHeader))) return;
    // Whatever stands behind damage would be dropped without a word: an archive whose
    // entries do not run cleanly to its end and add up to its total is not copied at all.
    const TEntrySelection except(ExceptList, CheckedEntryNames(component, source, sourceHeader.OriginalSize));
    source.SetPosition(kHeaderSize);

    TBrevixHeader destHeader{};
    if (dest->Size() > kHeaderSize) {
        dest->ReadBuffer(&destHeader, kHeaderSize);
        dest->Seek(0, vcl::soFromEnd);
    } else {
        destHeader = sourceHeader;
        destHeader.OriginalSize = 0;
        dest->WriteBuffer(&destHeader, kHeaderSize);
    }

    int64_t total = destHeader.OriginalSize;
    TArchiveEntryHeader entry{};
    std::string name;
    while (ReadNextEntry(component, source, entry, name)) {
        if (except.Selects(name)) {
            source.Seek(entry.CompressedSize, vcl::soFromCurrent);
            continue;
        }
        component.PutFileHeader(*dest, entry, name);
        if (entry.CompressedSize > 0) dest->CopyFrom(source, entry.CompressedSize);
        total += entry.OriginalSize;
    }
    // The total is a signed 32-bit field; a wrapped one would end every expansion early.
    if (total > INT32_MAX || total < INT32_MIN) throw ESourceTooLarge();
    destHeader.OriginalSize = static_cast<int32_t>(total);
    dest->SetPosition(0);
    dest->WriteBuffer(&destHeader, kHeaderSize);
}

}  // namespace brevix
