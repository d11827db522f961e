// Listing the entries of an archive without expanding them.
#include <memory>

#include "archive/EntryWalk.h"
#include "core/Brevix.h"

namespace brevix {

void TBrevix::ScanCompressedStream(vcl::TStream& Stream, vcl::TStringList& List) {
    // Room for less than an archive header and one entry header: nothing to list.
    if (Stream.Size() - Stream.Position() < kHeaderSize + static_cast<int64_t>(sizeof(TArchiveEntryHeader)))
        return;
    TBrevixHeader header{};
    std::string id;
    CheckHeader(Stream, header, id);
    TArchiveEntryHeader entry{};
    std::string name;
    while (ReadNextEntry(*this, Stream, entry, name)) {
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

void TBrevix::ScanCompressedFile(const std::string& FileName, vcl::TStringList& List) {
    vcl::TFileStream archive(FileName, vcl::fmOpenRead | vcl::fmShareExclusive);
    ScanCompressedStream(archive, List);
}

}  // namespace brevix
