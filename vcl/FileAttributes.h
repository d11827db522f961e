// File attributes, packed DOS dates and directory creation.
//
// The attribute word is made from stat: directory 0x10; regular file 0x20 (archive);
// 0x01 added when the owner may not write; anything else (FIFO, socket, device) 0x04.
// Symbolic links are followed.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include "vcl/Export.h"

namespace vcl {

// The attribute word of a path, or -1 when it does not exist.
VCL_API int FileGetAttr(const std::string& FileName);
// Applies the read-only bit (0x01 removes every write bit, its absence gives the owner
// write access back); other bits have no meaning here. 0 on success, else an errno value.
VCL_API int FileSetAttr(const std::string& FileName, int Attr);
// Last-write time of an open file as a packed DOS date (local time), or -1.
VCL_API int32_t FileGetDate(int Handle);
// Sets the last-write (and access) time of an open file from a packed DOS date.
// 0 on success; nonzero for a date that is not a valid DOS date (0 included) or when
// the system refuses.
VCL_API int FileSetDate(int Handle, int32_t Age);

// Converts between time_t and packed DOS dates in local time. Times outside the DOS
// range 1980-2107 are clamped to its ends. DosDateToTime returns false for a date whose
// fields are out of range.
VCL_API int32_t TimeToDosDate(std::time_t t);
VCL_API bool DosDateToTime(int32_t Age, std::time_t& t);

// True when the path exists and is a directory (links followed).
VCL_API bool DirectoryExists(const std::string& Dir);
// Creates one directory; raises EInOutError when that fails.
VCL_API void MkDir(const std::string& Dir);

}  // namespace vcl
