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

// Creates the target file as a new file. Below the target directory the components that
// come from the entry name are opened one from the other, never through a link (making
// missing directories when makeDirectories), so nothing swapped in meanwhile can lead the
// write elsewhere. An existing file is replaced, never written into (a hard link elsewhere
// keeps its data); an existing read-only file cannot be replaced (vcl::EFOpenError).
std::unique_ptr<vcl::THandleStream> CreateTargetFile(const TExpandTarget& target, bool makeDirectories);

// Whether path names the open file (and not something swapped in since).
bool NamesFile(const std::string& path, vcl::THandleStream& file);

// Removes the write permission of a file just written (the read-only attribute).
void MarkReadOnly(vcl::THandleStream& file);

}  // namespace brevix
