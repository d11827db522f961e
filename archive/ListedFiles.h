// Stepping through a list of files as archives take them. Building an archive and the
// tool's build on several threads take the files through one TListedFiles, in list order:
// the stored name (TargetPath taken off, OnCheckFile asked, a drive taken off), the file
// opened for reading and the entry header its date and attributes fill live here once.
#pragma once

#include <memory>
#include <string>

#include "core/Brevix.h"

namespace brevix {

class TListedFiles {
public:
    // Walks `List` from its first string. The list ends as the archive operations leave it:
    // each file taken holds its stored name, the files left out are gone, and when
    // OnCheckFile ends the walk the strings after that file stay as they were.
    TListedFiles(TBrevix& component, vcl::TStringList& List);

    // Takes the file after the one before: the next one OnCheckFile keeps and that opens.
    // False at the end of the list and when OnCheckFile ended the walk. A file that cannot
    // be opened is left out, or its EFOpenError passes when ExceptionOnFileError is set.
    bool Next();

    const std::string& Name() const { return FName; }
    // The open file, at its start; TakeFile hands it over to whoever codes it.
    vcl::TFileStream& File() { return *FFile; }
    std::unique_ptr<vcl::TFileStream> TakeFile() { return std::move(FFile); }
    // FileDate and Attributes of the file taken; the rest is zero.
    const TArchiveEntryHeader& Header() const { return FHeader; }

    // The file taken was not stored after all (its coding was cancelled): it leaves the
    // list and the walk ends.
    void Abandon();

private:
    TBrevix& FComponent;
    vcl::TStringList& FList;
    int FIndex = 0;
    bool FTaken = false;  // FIndex is the file taken by the last Next
    bool FEnded = false;
    std::string FName;
    std::unique_ptr<vcl::TFileStream> FFile;
    TArchiveEntryHeader FHeader{};
};

}  // namespace brevix
