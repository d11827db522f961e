// Writing a new or updated archive file around entries written by someone else.
#pragma once

#include <functional>
#include <string>

#include "vcl/StringList.h"
#include "vcl/Streams.h"

namespace brevix {

// Writes ArchiveName as CompressFiles does: `writeEntries` writes the archive header and
// the new entries into the stream it is given (as CompressFilesToStream does, leaving the
// stored names in List), then an update copies behind them the old entries not named in
// List, and the result replaces the archive. Write errors become EInsufficientDiskSpace.
void BuildArchiveFile(const std::string& ArchiveName, vcl::TStringList& List,
                      const std::function<void(vcl::TStream& Dest)>& writeEntries);

}  // namespace brevix
