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
    // Every entry whose header is whole is listed, also behind the header's total.
    TEntryWalk walk(Stream, header.OriginalSize, TEntryWalk::ToStreamEnd, TEntryWalk::HeadersOnly);
    while (walk.Next()) {
        const TArchiveEntryHeader& entry = walk.Header();
        auto info = std::make_unique<TArchiveEntryInfo>();
        info->FileDate = entry.FileDate;
        info->Attributes = entry.Attributes;
        info->OriginalSize = entry.OriginalSize;
        info->CompressedSize = entry.CompressedSize;
        info->Method = static_cast<TCodingMethod>(entry.Method);
        info->Checksum = entry.Checksum;
        info->HeaderOffset = static_cast<int32_t>(walk.Entry().HeaderOffset);
        info->Locked = entry.LockFlag > 0;
        List.AddObject(walk.Name(), std::move(info));
    }
}

}  // namespace brevix
