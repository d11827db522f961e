// The archive side of TBrevix.
//
// The component's archive operations (multi-file archives, and single files as one-entry
// archives) are carried out by the archive layer, which sits above this one. The
// component hands each of them to the implementation installed here; the library
// installs it when it loads, so this layer never names the layer above it.
#pragma once

#include <cstdint>
#include <string>

#include "core/Types.h"
#include "vcl/StringList.h"
#include "vcl/Streams.h"

namespace brevix {

class TBrevix;

class TArchiveOperations {
public:
    virtual ~TArchiveOperations() = default;

    virtual void CompressFile(TBrevix& component, const std::string& ArchiveName, std::string& FileName,
                              TCodingMethod method) const = 0;
    virtual void ExpandFile(TBrevix& component, std::string& FileName, const std::string& ArchiveName) const = 0;
    virtual void CheckHeader(TBrevix& component, vcl::TStream& stream, TBrevixHeader& header,
                             std::string& ID) const = 0;
    virtual bool GetFileHeader(TBrevix& component, vcl::TStream& stream, TArchiveEntryHeader& FileHeader,
                               std::string& Filename) const = 0;
    virtual void PutFileHeader(TBrevix& component, vcl::TStream& stream, TArchiveEntryHeader& FileHeader,
                               const std::string& Filename) const = 0;
    virtual void GetAllFilesInDir(TBrevix& component, vcl::TStringList* List, const std::string& Dir,
                                  const std::string& Mask, bool IncludeAll) const = 0;
    virtual void GetMatchingFiles(TBrevix& component, vcl::TStringList* List, const std::string& FileName) const = 0;
    virtual void FreeFileList(TBrevix& component, vcl::TStringList* List) const = 0;
    virtual void CompressStreamToArchiveStream(TBrevix& component, vcl::TStream& Dest, vcl::TStream& Source,
                                               const std::string& Filename, const TArchiveEntryHeader& FileHeader,
                                               std::string& CompressID, TCodingMethod Method) const = 0;
    virtual void CompressFilesToStream(TBrevix& component, vcl::TStream& Dest, vcl::TStringList& List,
                                       TCodingMethod Method) const = 0;
    virtual void CompressFiles(TBrevix& component, const std::string& ArchiveName, vcl::TStringList& List,
                               TCodingMethod Method) const = 0;
    virtual void CompressStreamToArchive(TBrevix& component, const std::string& ArchiveName, vcl::TStream& Source,
                                         const std::string& Filename, TCodingMethod Method) const = 0;
    virtual void AppendFilesExcept(TBrevix& component, const std::string& DestName, const std::string& SourceName,
                                   vcl::TStringList& ExceptList) const = 0;
    virtual void ExpandFilesFromStream(TBrevix& component, vcl::TStream& Stream, vcl::TStringList* List) const = 0;
    virtual void ExpandFiles(TBrevix& component, const std::string& ArchiveName, vcl::TStringList* List) const = 0;
    virtual void ExpandStreamFromArchive(TBrevix& component, const std::string& ArchiveName, vcl::TStream& Dest,
                                         const std::string& Filename) const = 0;
    virtual int32_t CheckDiskSpace(TBrevix& component, const std::string& FileName) const = 0;
    virtual float DiskFree(TBrevix& component, const std::string& Path) const = 0;
    virtual void ScanCompressedStream(TBrevix& component, vcl::TStream& Stream, vcl::TStringList& List) const = 0;
    virtual void ScanCompressedFile(TBrevix& component, const std::string& FileName, vcl::TStringList& List) const = 0;
    virtual void DeleteFiles(TBrevix& component, const std::string& ArchiveName, vcl::TStringList& List) const = 0;

protected:
    // The component's record of the entry written last: its original size, and the
    // size ratio CompressedPercentage reports.
    static void RecordEntry(TBrevix& component, int32_t originalSize, int32_t sizeRatio);
    static int32_t LastEntrySize(const TBrevix& component);
};

// Installs the implementation the component's archive operations go to; it must live as
// long as the library.
void InstallArchiveOperations(const TArchiveOperations& operations);

// The installed implementation; raises when the library was built without one.
const TArchiveOperations& ArchiveOperations();

}  // namespace brevix
