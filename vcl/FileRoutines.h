// File, path and string routines.
#pragma once

#include <string>

namespace vcl {

bool FileExists(const std::string& fileName);
bool DeleteFile(const std::string& fileName);
bool RenameFile(const std::string& oldName, const std::string& newName);

// Replaces the extension (from the last '.' of the file name on) or appends one.
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);
// The path up to and including its last '/'.
std::string ExtractFilePath(const std::string& fileName);
// The part after the last '/'.
std::string ExtractFileName(const std::string& fileName);

// Compares ignoring the case of ASCII letters: <0, 0 or >0.
int CompareText(const std::string& a, const std::string& b);
// ASCII letters to upper case; other bytes stay.
std::string UpperCase(const std::string& s);
// Lower-cases with the C library's locale rules, byte by byte.
std::string AnsiLowerCase(const std::string& s);

}  // namespace vcl
