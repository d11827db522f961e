// The archive layer's implementation of the component's archive operations.
#pragma once

#include "core/ArchiveOperations.h"
#include "core/Brevix.h"

namespace brevix {

// Holds no state: every operation is const and gets what it needs through its arguments, so the
// one static instance made by RegisterArchiveOperations can serve all components.
class TArchiver final : public TArchiveOperations {
public:
    // On cancellation Dest is left where the entry would have begun; callers compare positions to
    // notice it.
    void CompressStreamToArchiveStream(TBrevix& component, vcl::TStream& Dest, vcl::TStream& Source,
                                       const std::string& Filename, const TArchiveEntryHeader& FileHeader,
                                       std::string& CompressID, TCodingMethod Method) const override;
    // Dest must be seekable: the header is written with a total of 0 and rewritten once the
    // entries are known, which leaves Dest just behind the header.
    void CompressFilesToStream(TBrevix& component, vcl::TStream& Dest, vcl::TStringList& List,
                               TCodingMethod Method) const override;
    void CompressFiles(TBrevix& component, const std::string& ArchiveName, vcl::TStringList& List,
                       TCodingMethod Method) const override;
    // Works on the archive in place, unlike CompressFiles, and appends without looking for an
    // entry of the same name.
    void CompressStreamToArchive(TBrevix& component, const std::string& ArchiveName, vcl::TStream& Source,
                                 const std::string& Filename, TCodingMethod Method) const override;
    void GetAllFilesInDir(TBrevix& component, vcl::TStringList* List, const std::string& Dir, const std::string& Mask,
                          bool IncludeAll) const override;
    void GetMatchingFiles(TBrevix& component, vcl::TStringList* List, const std::string& FileName) const override;

    void ExpandFilesFromStream(TBrevix& component, vcl::TStream& Stream, vcl::TStringList* List) const override;
    void ExpandStreamFromArchive(TBrevix& component, const std::string& ArchiveName, vcl::TStream& Dest,
                                 const std::string& Filename) const override;
    int32_t CheckDiskSpace(TBrevix& component, const std::string& FileName) const override;
    float DiskFree(const std::string& Path) const override;

    void ScanCompressedStream(TBrevix& component, vcl::TStream& Stream, vcl::TStringList& List) const override;
    void AppendFilesExcept(const std::string& DestName, const std::string& SourceName,
                           vcl::TStringList& ExceptList) const override;
    // List is changed: names the OnCheckFile handler declines are taken out, and an emptied list
    // leaves the archive untouched.
    void DeleteFiles(TBrevix& component, const std::string& ArchiveName, vcl::TStringList& List) const override;
};

// Installs the archive operations behind every TBrevix.
void RegisterArchiveOperations();

}  // namespace brevix
