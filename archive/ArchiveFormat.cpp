// Reading and writing the archive header and the entry headers.
#include <cstring>

#include "archive/Archiver.h"

namespace brevix {

// Reads at the current position and leaves the stream just behind the header. In the short case
// nothing is read and the position stays, and the header is made from the caller's ID, which the
// resize has brought to exactly three characters.
void TArchiver::CheckHeader(TBrevix& component, vcl::TStream& stream, TBrevixHeader& header, std::string& ID) const {
    ID.resize(3, ' ');
    // Too short to hold a header: an archive without entries.
    if (stream.Size() - stream.Position() < kHeaderSize) {
        component.SetHeader(header, ID, caMulti, 0);
        return;
    }
    stream.ReadBuffer(&header, kHeaderSize);
    if (std::memcmp(header.Signature, kSignature, sizeof kSignature) != 0) throw EInvalidHeader();
    if (header.ArchiveType != caMulti) throw EInvalidHeaderArchiveType(kArchiveTypeMustBeMulti);
    // The field holds three characters without a terminator, so the length is given.
    ID.assign(header.CompressID, 3);
    component.Recognize(ID);
}

bool TArchiver::GetFileHeader(TBrevix&, vcl::TStream& stream, TArchiveEntryHeader& FileHeader,
                              std::string& Filename) const {
    if (stream.Read(&FileHeader, sizeof FileHeader) != static_cast<int64_t>(sizeof FileHeader)) return false;
    if (FileHeader.NameLength < 0) return false;
    // Bytes are read straight into the string, so it must have its full length first.
    Filename.assign(static_cast<size_t>(FileHeader.NameLength), '\0');
    if (FileHeader.NameLength == 0) return true;
    return stream.Read(Filename.data(), FileHeader.NameLength) == FileHeader.NameLength;
}

void TArchiver::PutFileHeader(TBrevix&, vcl::TStream& stream, TArchiveEntryHeader& FileHeader,
                              const std::string& Filename) const {
    // 32767 is the largest length the 16-bit field holds; 32768 would be stored as -32768, which
    // GetFileHeader rejects.
    if (Filename.size() > 32767) throw EEntryNameTooLong();
    FileHeader.NameLength = static_cast<int16_t>(Filename.size());
    stream.WriteBuffer(&FileHeader, sizeof FileHeader);
    stream.WriteBuffer(Filename.data(), static_cast<int64_t>(Filename.size()));
}

}  // namespace brevix
