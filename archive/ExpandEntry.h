// Expanding one archive entry into a file: what ExpandFilesFromStream does for each entry
// it takes, offered to callers that walk the entries themselves.
#pragma once

#include <memory>
#include <string>

#include "archive/ExpandTargets.h"
#include "core/Brevix.h"

namespace brevix {

// Opens the file an entry of originalSize bytes is expanded into. An unsafe target, or
// one that cannot be created, raises vcl::EFOpenError before anything is written; too
// little free space raises EInsufficientDiskSpace.
std::unique_ptr<vcl::THandleStream> OpenTargetFile(TBrevix& component, const TExpandTarget& target,
                                                   int32_t originalSize);

// Expands the entry whose coded data the archive stream is at into the file OpenTargetFile
// gave, which it closes. The file takes the entry's date and read-only attribute; a wrong
// key removes it again, any other failure leaves what was written (read-only as the
// entry says) and raises.
void ExpandEntryInto(TBrevix& component, vcl::TStream& archive, const TArchiveEntryHeader& entry, const std::string& id,
                     const TExpandTarget& target, std::unique_ptr<vcl::THandleStream> file);

}  // namespace brevix
