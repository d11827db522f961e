// File, path and string routines.
#pragma once

#include <string>
#include "vcl/Export.h"

namespace vcl {

VCL_API bool FileExists(const std::string& fileName);
VCL_API bool DeleteFile(const std::string& fileName);
VCL_API bool RenameFile(const std::string& oldName, const std::string& newName);

// Replaces the extension (from the last '.' of the file name on) or appends one.
VCL_API std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
// The path up to and including its last '/'.
VCL_API std::string ExtractFilePath(const std::string& fileName);
// The part after the last '/'.
VCL_API std::string ExtractFileName(const std::string& fileName);

// Compares ignoring the case of ASCII letters: <0, 0 or >0.
VCL_API int CompareText(const std::string& a, const std::string& b);
// ASCII letters to upper case; other bytes stay.
VCL_API std::string UpperCase(const std::string& s);
// Lower-cases with the C library's locale rules, byte by byte.
VCL_API std::string AnsiLowerCase(const std::string& s);

}  // namespace vcl
