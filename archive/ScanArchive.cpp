// Listing the entries of an archive without expanding them.
#include <memory>

#include "archive/EntryWalk.h"
#include "archive/Archiver.h"

namespace brevix {

void TArchiver::ScanCompressedStream(TBrevix& component, vcl::TStream& Stream, vcl::TStringList& List) const {
    // Room for less than an archive header and one entry header: nothing to list.
    if (Stream.Size() - Stream.Position() < kHeaderSize + static_cast<int64_t>(sizeof(TArchiveEntryHeader))) return;
    TBrevixHeader header{};
    std::string id;
    component.CheckHeader(Stream, header, id);
    TArchiveEntryHeader entry{};
    std::string name;
    while (ReadNextEntry(component, Stream, entry, name)) {
        const int64_t dataStart = Stream.Position();
        auto info = std::make_unique<TArchiveEntryInfo>();
        info->FileDate = entry.FileDate;
        info->Attributes = entry.Attributes;
        info->OriginalSize = entry.OriginalSize;
        info->CompressedSize = entry.CompressedSize;
        info->Method = static_cast<TCodingMethod>(entry.Method);
        info->Checksum = entry.Checksum;
        info->HeaderOffset = static_cast<int32_t>(dataStart - static_cast<int64_t>(sizeof entry) - entry.NameLength);
        info->Locked = entry.LockFlag > 0;
        List.AddObject(name, std::move(info));
        SkipToNextEntry(Stream, dataStart, entry);
    }
}

void TArchiver::ScanCompressedFile(TBrevix& component, const std::string& FileName, vcl::TStringList& List) const {
    vcl::TFileStream archive(FileName, vcl::fmOpenRead | vcl::fmShareExclusive);
    component.ScanCompressedStream(archive, List);
}

}  // namespace brevix
