// Directory search: FindFirst, FindNext and FindClose over one directory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include "vcl/Export.h"

namespace vcl {

// Attribute bits of the file routines (see FileAttributes.h for how they map to stat).
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;

struct VCL_API TSearchRec {
    std::string Name;  // entry name, without its directory
    int Attr = 0;      // attribute word of the entry
    int64_t Size = 0;
    int32_t Time = 0;  // packed DOS date and time of the last write, local time
    // Search state; owned here and released by FindClose (or when the record goes).
    struct State;
    std::shared_ptr<State> FindHandle;
};

// Starts a search of the directory part of Path (up to its last '/'; the current
// directory when there is none) for names matching the rest ("*" and "*.*" match
// every name). Entries carrying hidden, system, volume or directory bits are delivered
// only when Attr admits those bits. Returns 0 with F describing the first entry, or a
// nonzero error code (ENOENT when nothing matches).
VCL_API int FindFirst(const std::string& Path, int Attr, TSearchRec& F);
// The next entry of the search: 0, or nonzero when there is none.
VCL_API int FindNext(TSearchRec& F);
// Ends the search.
VCL_API void FindClose(TSearchRec& F);

}  // namespace vcl
