// The component's archive operations, handed to the installed archive layer.
#include "core/ArchiveOperations.h"
#include "core/Brevix.h"

namespace brevix {

namespace {

const TArchiveOperations* installed = nullptr;

}  // namespace

void InstallArchiveOperations(const TArchiveOperations& operations) { installed = &operations; }

const TArchiveOperations& ArchiveOperations() {
    if (installed == nullptr) throw vcl::Exception("Archive operations are not part of this library");
    return *installed;
}

void TArchiveOperations::RecordEntry(TBrevix& component, int32_t originalSize, int32_t sizeRatio) {
    component.LastEntrySize = originalSize;
    component.SizeRatio = sizeRatio;
}

int32_t TArchiveOperations::LastEntrySize(const TBrevix& component) { return component.LastEntrySize; }

void TBrevix::CompressFile(const std::string& ArchiveName, std::string& FileName, TCodingMethod method) {
    ArchiveOperations().CompressFile(*this, ArchiveName, FileName, method);
}

void TBrevix::ExpandFile(std::string& FileName, const std::string& ArchiveName) {
    ArchiveOperations().ExpandFile(*this, FileName, ArchiveName);
}

void TBrevix::CheckHeader(vcl::TStream& stream, TBrevixHeader& header, std::string& ID) {
    ArchiveOperations().CheckHeader(*this, stream, header, ID);
}

bool TBrevix::GetFileHeader(vcl::TStream& stream, TArchiveEntryHeader& FileHeader, std::string& Filename) {
    return ArchiveOperations().GetFileHeader(*this, stream, FileHeader, Filename);
}

void TBrevix::PutFileHeader(vcl::TStream& stream, TArchiveEntryHeader& FileHeader, const std::string& Filename) {
    ArchiveOperations().PutFileHeader(*this, stream, FileHeader, Filename);
}

void TBrevix::GetAllFilesInDir(vcl::TStringList* List, const std::string& Dir, const std::string& Mask,
                               bool IncludeAll) {
    ArchiveOperations().GetAllFilesInDir(*this, List, Dir, Mask, IncludeAll);
}

void TBrevix::GetMatchingFiles(vcl::TStringList* List, const std::string& FileName) {
    ArchiveOperations().GetMatchingFiles(*this, List, FileName);
}

void TBrevix::FreeFileList(vcl::TStringList* List) { ArchiveOperations().FreeFileList(*this, List); }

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
    ArchiveOperations().AppendFilesExcept(*this, DestName, SourceName, ExceptList);
}

void TBrevix::ExpandFilesFromStream(vcl::TStream& Stream, vcl::TStringList* List) {
    ArchiveOperations().ExpandFilesFromStream(*this, Stream, List);
}

void TBrevix::ExpandFiles(const std::string& ArchiveName, vcl::TStringList* List) {
    ArchiveOperations().ExpandFiles(*this, ArchiveName, List);
}

void TBrevix::ExpandStreamFromArchive(const std::string& ArchiveName, vcl::TStream& Dest, const std::string& Filename) {
    ArchiveOperations().ExpandStreamFromArchive(*this, ArchiveName, Dest, Filename);
}

int32_t TBrevix::CheckDiskSpace(const std::string& FileName) {
    return ArchiveOperations().CheckDiskSpace(*this, FileName);
}

float TBrevix::DiskFree(const std::string& Path) { return ArchiveOperations().DiskFree(*this, Path); }

void TBrevix::ScanCompressedStream(vcl::TStream& Stream, vcl::TStringList& List) {
    ArchiveOperations().ScanCompressedStream(*this, Stream, List);
}

void TBrevix::ScanCompressedFile(const std::string& FileName, vcl::TStringList& List) {
    ArchiveOperations().ScanCompressedFile(*this, FileName, List);
}

void TBrevix::DeleteFiles(const std::string& ArchiveName, vcl::TStringList& List) {
    ArchiveOperations().DeleteFiles(*this, ArchiveName, List);
}

}  // namespace brevix
