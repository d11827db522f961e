// Where an archive entry is written on expansion, and whether that place is safe.
#pragma once

#include <memory>
#include <string>

#include "vcl/Streams.h"

namespace brevix {

struct TExpandTarget {
    std::string Path;       // the file to write
    size_t NamedFrom = 0;   // where in Path the components taken from the entry name begin
    bool BelowBase = true;  // Path lies below the target directory (not a rooted name taken as given)
    bool Unsafe = false;    // the entry name would lead outside the target directory
};

// The target of an entry: TargetPath followed by the name, with '\' turned into '/'.
// A rooted name ('\dir\file') goes below TargetPath too, unless allowRooted, when it is
// taken as given. A name with a '..' or empty component or a NUL byte is unsafe, and so
// is one whose directories, as far as they come from the name, pass through a symbolic
// link on disk.
TExpandTarget TargetForEntry(const std::string& entryName, const std::string& targetPath, bool allowRooted);

// Creates the target file, replacing an existing one. An existing read-only file cannot
// be replaced (vcl::EFOpenError), whoever runs the call. With replaceLink a symbolic
// link at the file's own place is removed first, so the new file never goes through it.
std::unique_ptr<vcl::TFileStream> CreateTargetFile(const std::string& path, bool replaceLink);

}  // namespace brevix
