// The archive side of TBrevix.
//
// The archive format itself (the archive header and the entry headers) is read and
// written here. What needs more than the format (building, expanding, listing and editing
// archives, and finding the files to add) is carried out by the archive layer, which sits
// above this one: the component hands those operations to the implementation installed
// here, which the library installs when it loads, so this layer never names the layer
// above it.
#pragma once

#include <cstdint>
#include <string>

#include "core/Types.h"
#include "vcl/StringList.h"
#include "vcl/Streams.h"

namespace brevix {

class TBrevix;

// An entry header and the name behind it, as archives store them. ReadEntryHeader is
// false when the stream ends first or the name length is negative.
bool ReadEntryHeader(vcl::TStream& stream, TArchiveEntryHeader& header, std::string& name);
// Sets the header's name length; raises EEntryNameTooLong for a name it cannot describe.
void WriteEntryHeader(vcl::TStream& stream, TArchiveEntryHeader& header, const std::string& name);

class TArchiveOperations {
public:
    virtual ~TArchiveOperations() = default;

    // ---- building ----
    virtual void CompressStreamToArchiveStream(TBrevix& component, vcl::TStream& Dest, vcl::TStream& Source,
                                               const std::string& Filename, const TArchiveEntryHeader& FileHeader,
                                               std::string& CompressID, TCodingMethod Method) const = 0;
    virtual void CompressFilesToStream(TBrevix& component, vcl::TStream& Dest, vcl::TStringList& List,
                                       TCodingMethod Method) const = 0;
    virtual void CompressFiles(TBrevix& component, const std::string& ArchiveName, vcl::TStringList& List,
                               TCodingMethod Method) const = 0;
    virtual void CompressStreamToArchive(TBrevix& component, const std::string& ArchiveName, vcl::TStream& Source,
                                         const std::string& Filename, TCodingMethod Method) const = 0;
    virtual void GetAllFilesInDir(TBrevix& component, vcl::TStringList* List, const std::string& Dir,
                                  const std::string& Mask, bool IncludeAll) const = 0;
    virtual void GetMatchingFiles(TBrevix& component, vcl::TStringList* List, const std::string& FileName) const = 0;

    // ---- expanding ----
    virtual void ExpandFilesFromStream(TBrevix& component, vcl::TStream& Stream, vcl::TStringList* List) const = 0;
    virtual void ExpandStreamFromArchive(TBrevix& component, const std::string& ArchiveName, vcl::TStream& Dest,
                                         const std::string& Filename) const = 0;
    virtual int32_t CheckDiskSpace(TBrevix& component, const std::string& FileName) const = 0;
    virtual float DiskFree(const std::string& Path) const = 0;

    // ---- listing and editing ----
    virtual void ScanCompressedStream(TBrevix& component, vcl::TStream& Stream, vcl::TStringList& List) const = 0;
    virtual void AppendFilesExcept(const std::string& DestName, const std::string& SourceName,
                                   vcl::TStringList& ExceptList) const = 0;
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
