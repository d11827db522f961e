// TBrevix: the compression component. Compresses and expands streams, strings, files,
// multi-file archives and module resources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/Errors.h"
#include "core/Export.h"
#include "core/Types.h"
#include "vcl/Component.h"
#include "vcl/Streams.h"
#include "vcl/StringList.h"

namespace brevix {

// The coding engine is internal to the library (core/Engine.h).
class TCodingEngine;

class BREVIX_API TBrevix : public vcl::TComponent {
public:
    VCL_CLASS_INFO  // published properties and events: core/BrevixProperties.cpp

    explicit TBrevix(vcl::TComponent* owner = nullptr);
    ~TBrevix() override;

    // ---- events ----
    TCustomCompressEvent OnCompress;  // compress side of the custom method
    TCustomExpandEvent OnExpand;      // expand side of the custom method
    TFilenameCheckEvent OnCheckFile;  // per-file confirmation in archive operations
    TRecognizeEvent OnRecognize;      // accepts an unknown identifier as the custom method
    TShowProgressEvent OnShowProgress;

    // ---- published properties ----
    const std::string& TargetPath() const { return FTargetPath; }
    // A non-empty value is stored ending in '/' (a value ending in '/' or '\' stays as it is).
    void SetTargetPath(const std::string& Value);
    bool MakeDirectories() const { return FMakeDirectories; }
    void SetMakeDirectories(bool value) { FMakeDirectories = value; }
    bool ExceptionOnFileError() const { return FExceptionOnFileError; }
    void SetExceptionOnFileError(bool value) { FExceptionOnFileError = value; }
    int32_t Key() const { return FKey; }
    void SetKey(int32_t value) { FKey = value; }
    bool CheckSpaceBeforeExpand() const { return FCheckSpaceBeforeExpand; }
    void SetCheckSpaceBeforeExpand(bool value) { FCheckSpaceBeforeExpand = value; }
    // Lets rooted entry names ('\dir\file') be written where they point instead of below TargetPath.
    bool AllowRootedNames() const { return FAllowRootedNames; }
    void SetAllowRootedNames(bool value) { FAllowRootedNames = value; }
    // How hard LZH and LH5 search for matches; clReference writes the reference encoders' bytes.
    TCompressionLevel CompressionLevel() const { return FCompressionLevel; }
    void SetCompressionLevel(TCompressionLevel value) { FCompressionLevel = value; }

    // ---- run-time properties ----
    // Space saved by the last compression, in percent.
    int32_t CompressedPercentage() const { return 100 - SizeRatio; }
    // Milliseconds taken by the last coding pass.
    int32_t ElapsedTime() const { return FElapsedTime; }

    // ---- single streams ----
    void Compress(vcl::TStream& dest, vcl::TStream& source, TCodingMethod method);
    void Expand(vcl::TStream& dest, vcl::TStream& source);
    int32_t DoCompress(vcl::TStream& dest, vcl::TStream& source, TCodingMethod method, std::string& CompressID,
                       int32_t& checksum);
    int32_t DoExpand(vcl::TStream& dest, vcl::TStream& source, int32_t Sourcesize, int32_t Destsize,
                     int32_t storedChecksum, TCodingMethod method, const std::string& CompressID, int32_t lockFlag);
    void SetHeader(TBrevixHeader& header, const std::string& CompressID, TBrevixArchiveType archiveType,
                   int32_t size) const;
    TCodingMethod Recognize(const std::string& CompressID);

    // ---- strings and single files ----
    std::string ProcessString(const std::string& text, TCodingMethod method, TCProcessMode mode);
    std::string CompressString(const std::string& text, TCodingMethod method);
    std::string ExpandString(const std::string& text);
    void CompressFile(const std::string& ArchiveName, std::string& FileName, TCodingMethod method);
    void ExpandFile(std::string& FileName, const std::string& ArchiveName);

    // ---- resources ----
    std::unique_ptr<vcl::TStream> LoadCompressedResource(const std::string& ResourceName,
                                                         const std::string& ModuleName);
    std::unique_ptr<vcl::TMemoryStream> LoadExpandedResource(const std::string& ResourceName,
                                                             const std::string& ModuleName);

    // ---- archives: format ----
    void CheckHeader(vcl::TStream& stream, TBrevixHeader& header, std::string& ID);
    bool GetFileHeader(vcl::TStream& stream, TArchiveEntryHeader& FileHeader, std::string& Filename);
    void PutFileHeader(vcl::TStream& stream, TArchiveEntryHeader& FileHeader, const std::string& Filename);

    // ---- archives: file lists ----
    void GetAllFilesInDir(vcl::TStringList* List, const std::string& Dir, const std::string& Mask, bool IncludeAll);
    void GetMatchingFiles(vcl::TStringList* List, const std::string& FileName);
    void FreeFileList(vcl::TStringList* List);

    // ---- archives: building ----
    void CompressStreamToArchiveStream(vcl::TStream& Dest, vcl::TStream& Source, const std::string& Filename,
                                       const TArchiveEntryHeader& FileHeader, std::string& CompressID,
                                       TCodingMethod Method);
    void CompressFilesToStream(vcl::TStream& Dest, vcl::TStringList& List, TCodingMethod Method);
    void CompressFiles(const std::string& ArchiveName, vcl::TStringList& List, TCodingMethod Method);
    void CompressStreamToArchive(const std::string& ArchiveName, vcl::TStream& Source, const std::string& Filename,
                                 TCodingMethod Method);
    void AppendFilesExcept(const std::string& DestName, const std::string& SourceName, vcl::TStringList& ExceptList);

    // ---- archives: expanding ----
    void ExpandFilesFromStream(vcl::TStream& Stream, vcl::TStringList* List);
    void ExpandFiles(const std::string& ArchiveName, vcl::TStringList* List);
    void ExpandStreamFromArchive(const std::string& ArchiveName, vcl::TStream& Dest, const std::string& Filename);
    int32_t CheckDiskSpace(const std::string& FileName);
    // Free bytes on the file system that holds Path; -1.0 when that cannot be told.
    float DiskFree(const std::string& Path);

    // ---- archives: scanning and editing ----
    void ScanCompressedStream(vcl::TStream& Stream, vcl::TStringList& List);
    void ScanCompressedFile(const std::string& FileName, vcl::TStringList& List);
    void DeleteFiles(const std::string& ArchiveName, vcl::TStringList& List);

protected:
    // The archive layer records its entries here.
    friend class TArchiveOperations;

    int32_t SizeRatio = 0;
    int32_t FElapsedTime = 0;
    int32_t HeaderAllowance = 0;
    // OriginalSize of the entry CompressStreamToArchiveStream wrote last.
    int32_t LastEntrySize = 0;

private:
    // The library's own code and tests reach the engine through this (core/Engine.h).
    friend TCodingEngine& EngineOf(TBrevix& component);
    // One coding pass, as DoCompress and DoExpand run it; tests and benchmarks run it bare.
    friend int32_t ProcessStreams(TBrevix& component, vcl::TStream& dest, vcl::TStream& source, int32_t count,
                                  int32_t expectedSize, TCodingMethod method, int32_t& checksum, TCProcessMode mode,
                                  bool unscramble);

    int32_t ProcessStreams(vcl::TStream& dest, vcl::TStream& source, int32_t count, int32_t expectedSize,
                           TCodingMethod method, int32_t& checksum, TCProcessMode mode, bool unscramble);

    std::unique_ptr<TCodingEngine> FEngine;
    std::string FTargetPath;
    bool FMakeDirectories = false;
    bool FExceptionOnFileError = false;
    int32_t FKey = 0;
    bool FCheckSpaceBeforeExpand = false;
    bool FAllowRootedNames = false;
    TCompressionLevel FCompressionLevel = clReference;
};

}  // namespace brevix
