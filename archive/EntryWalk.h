// Stepping from entry to entry of an archive.
#pragma once

#include <string>

#include "core/Brevix.h"

namespace brevix {

// Reads the next entry header and name. An entry whose CompressedSize is negative is
// damaged: skipping it would step backwards, so it ends the walk like a truncated entry.
inline bool ReadNextEntry(TBrevix& component, vcl::TStream& stream, DIvuduvoredFileHeader& header,
                          std::string& name) {
    return component.GetFileHeader(stream, header, name) && header.CompressedSize >= 0;
}

// Leaves the stream at the entry that follows the coded data starting at dataStart.
inline void SkipToNextEntry(vcl::TStream& stream, int64_t dataStart, const DIvuduvoredFileHeader& header) {
    stream.SetPosition(dataStart + header.CompressedSize);
}

}  // namespace brevix
