// The component's archive methods: the format, and the single-file and file-name forms
// of the archive operations, are done here; the rest goes to the installed archive layer.
#include <cstring>

#include "core/ArchiveOperations.h"
#include "core/Brevix.h"

namespace brevix {

namespace {

// Gives the component its archive methods on top of one shared pointer to the installed
// operations. That pointer is null until InstallArchiveOperations runs, and the forwarding methods
// fetch it through ArchiveOperations() on each call, so installation has to come first.
// CheckHeader and the two entry header functions handle the stored format themselves and work
// without an installation. The file-name forms open the archive or wrap the name in a list, then
// call the stream or list form, which forwards.
const TArchiveOperations* installed = nullptr;

}  // namespace

// Only the address is kept, so a temporary must not be passed. A second call replaces the first
// implementation for all components.
void InstallArchiveOperations(const TArchiveOperations& operations) { installed = &operations; }

const TArchiveOperations& ArchiveOperations() {
    // Raising here gives each forwarding method a catchable error before any of its work starts,
    // instead of a call through a null pointer.
    if (installed == nullptr) throw vcl::Exception("Archive operations are not part of this library");
    return *installed;
}

// Implementations derived from this class have to go through here: TBrevix befriends only
// TArchiveOperations, and friendship is not inherited. A sizeRatio of 30 makes
// CompressedPercentage report 70.
void TArchiveOperations::RecordEntry(TBrevix& component, int32_t originalSize, int32_t sizeRatio) {
    component.LastEntrySize = originalSize;
    component.SizeRatio = sizeRatio;
}

int32_t TArchiveOperations::LastEntrySize(const TBrevix& component) { return component.LastEntrySize; }

bool ReadEntryHeader(vcl::TStream& stream, TArchiveEntryHeader& header, std::string& name) {
    // A short read may already have moved the stream and filled part of the header, so after false
    // neither is to be used.
    if (stream.Read(&header, sizeof header) != static_cast<int64_t>(sizeof header)) return false;
    if (header.NameLength < 0) return false;
    name.assign(static_cast<size_t>(header.NameLength), '\0');
    // An entry without a name is valid; its header alone is the whole record.
    if (header.NameLength == 0) return true;
    return stream.Read(name.data(), header.NameLength) == header.NameLength;
}

void WriteEntryHeader(vcl::TStream& stream, TArchiveEntryHeader& header, const std::string& name) {
    // The length is stored as a signed 16-bit number. A name of 32768 bytes would be stored as
    // -32768, which ReadEntryHeader rejects. The test precedes both writes, so a refused name
    // leaves the stream untouched.
    if (name.size() > 32767) throw EEntryNameTooLong();
    header.NameLength = static_cast<int16_t>(name.size());
    stream.WriteBuffer(&header, sizeof header);
    stream.WriteBuffer(name.data(), static_cast<int64_t>(name.size()));
}

// ---- the format ----

void TBrevix::CheckHeader(vcl::TStream& stream, TBrevixHeader& header, std::string& ID) {
    ID.resize(3, ' ');
    // Too short to hold a header: an archive without entries.
    if (stream.Size() - stream.Position() < kHeaderSize) {
        // The caller gets a filled-in header of the multi type with size 0, and the stream
        // position stays where it was. The lock flag follows the component's current key.
        SetHeader(header, ID, caMulti, 0);
        return;
    }
    stream.ReadBuffer(&header, kHeaderSize);
    if (std::memcmp(header.Signature, kSignature, sizeof kSignature) != 0) throw EInvalidHeader();
    // Expand makes the opposite demand and takes only caSingle, so neither reader accepts the
    // other's data.
    if (header.ArchiveType != caMulti) throw EInvalidHeaderArchiveType(kArchiveTypeMustBeMulti);
    ID.assign(header.CompressID, 3);
    // Called for its exception; the method it returns is not needed. An identifier outside the
    // method table still passes if OnRecognize accepts it.
    Recognize(ID);
}

bool TBrevix::GetFileHeader(vcl::TStream& stream, TArchiveEntryHeader& FileHeader, std::string& Filename) {
    return ReadEntryHeader(stream, FileHeader, Filename);
}

void TBrevix::PutFileHeader(vcl::TStream& stream, TArchiveEntryHeader& FileHeader, const std::string& Filename) {
    WriteEntryHeader(stream, FileHeader, Filename);
}

// ---- single files and archive files by name ----

void TBrevix::CompressFile(const std::string& ArchiveName, std::string& FileName, TCodingMethod method) {
    vcl::TStringList list{FileName};
    CompressFiles(ArchiveName, list, method);
    // CompressFiles may change the list, so the caller's name is updated from it and becomes empty
    // when no entry is left.
    FileName = list.Count() > 0 ? list[0] : std::string();
}

void TBrevix::ExpandFile(std::string& FileName, const std::string& ArchiveName) {
    vcl::TStringList list{FileName};
    ExpandFiles(ArchiveName, &list);
    FileName = list.Count() > 0 ? list[0] : std::string();
}

void TBrevix::ExpandFiles(const std::string& ArchiveName, vcl::TStringList* List) {
    // The exclusive share mode keeps others from opening the archive during the read. The file
    // closes on leaving the method, also by an exception.
    vcl::TFileStream archive(ArchiveName, vcl::fmOpenRead | vcl::fmShareExclusive);
    ExpandFilesFromStream(archive, List);
}

void TBrevix::ScanCompressedFile(const std::string& FileName, vcl::TStringList& List) {
    vcl::TFileStream archive(FileName, vcl::fmOpenRead | vcl::fmShareExclusive);
    ScanCompressedStream(archive, List);
}

void TBrevix::FreeFileList(vcl::TStringList* List) {
    if (List == nullptr) return;
    // Objects are released while the list still leads to them, hence before Clear. The list itself
    // stays with the caller.
    for (int i = 0; i < List->Count(); ++i) List->FreeObject(i);
    List->Clear();
}

// ---- handed to the archive layer ----

void TBrevix::GetAllFilesInDir(vcl::TStringList* List, const std::string& Dir, const std::string& Mask,
                               bool IncludeAll) {
    ArchiveOperations().GetAllFilesInDir(*this, List, Dir, Mask, IncludeAll);
}

void TBrevix::GetMatchingFiles(vcl::TStringList* List, const std::string& FileName) {
    ArchiveOperations().GetMatchingFiles(*this, List, FileName);
}

void TBrevix::CompressStreamToArchiveStream(vcl::TStream& Dest, vcl::TStream& Source, const std::string& Filename,
                                            const TArchiveEntryHeader& FileHeader, std::string& CompressID,
                                            TCodingMethod Method) {
    ArchiveOperations().CompressStreamToArchiveStream(*this, Dest, Source, Filename, FileHeader, CompressID, Method);
}

void TBrevix::CompressFilesToStream(vcl::TStream& Dest, vcl::TStringList& List, TCodingMethod Method) {
    ArchiveOperations().CompressFilesToStream(*this, Dest, List, Method);
}

void TBrevix::CompressFiles(const std::string& ArchiveName, vcl::TStringList& List, TCodingMethod Method) {
    ArchiveOperations().CompressFiles(*this, ArchiveName, List, Method);
}

void TBrevix::CompressStreamToArchive(const std::string& ArchiveName, vcl::TStream& Source, const std::string& Filename,
                                      TCodingMethod Method) {
    ArchiveOperations().CompressStreamToArchive(*this, ArchiveName, Source, Filename, Method);
}

void TBrevix::AppendFilesExcept(const std::string& DestName, const std::string& SourceName,
                                vcl::TStringList& ExceptList) {
    // The component is not passed on, so the implementation sees neither its key nor its events.
    ArchiveOperations().AppendFilesExcept(DestName, SourceName, ExceptList);
}

void TBrevix::ExpandFilesFromStream(vcl::TStream& Stream, vcl::TStringList* List) {
    ArchiveOperations().ExpandFilesFromStream(*this, Stream, List);
}

void TBrevix::ExpandStreamFromArchive(const std::string& ArchiveName, vcl::TStream& Dest, const std::string& Filename) {
    ArchiveOperations().ExpandStreamFromArchive(*this, ArchiveName, Dest, Filename);
}

int32_t TBrevix::CheckDiskSpace(const std::string& FileName) {
    return ArchiveOperations().CheckDiskSpace(*this, FileName);
}

float TBrevix::DiskFree(const std::string& Path) { return ArchiveOperations().DiskFree(Path); }

void TBrevix::ScanCompressedStream(vcl::TStream& Stream, vcl::TStringList& List) {
    ArchiveOperations().ScanCompressedStream(*this, Stream, List);
}

void TBrevix::DeleteFiles(const std::string& ArchiveName, vcl::TStringList& List) {
    ArchiveOperations().DeleteFiles(*this, ArchiveName, List);
}

}  // namespace brevix
