// Wildcard masks, path helpers and list helpers shared by the archive routines.
#pragma once

#include <string>
#include <unordered_set>

#include "vcl/StringList.h"

namespace brevix {

// Wildcard rule for one part of a name (both already lower-cased): "?" is any one
// character; a "*" after the first character ends the comparison ("ab*"); "*" alone
// matches every part; a part without "*" matches only parts of its own length.
bool MatchNamePart(const std::string& Name, const std::string& Mask);
// Matches base name and extension (split at the first '.') separately, ignoring case.
bool MatchFileMask(const std::string& FileName, const std::string& Mask);

// True when Path exists and is a directory.
bool DirectoryPresent(const std::string& Path);
// Creates Dir and any missing parents; raises vcl::EInOutError when one cannot be made.
void MakeDirectoryPath(const std::string& Dir);
// Removes a leading drive ("X:") from a name.
std::string StripDrive(const std::string& Path);
// True when some string of List equals Name, ignoring the case of ASCII letters.
bool NameInList(const vcl::TStringList& List, const std::string& Name);
// The entries a list of names stands for. A name matches the entry of exactly that name
// when the archive has one (names equal ignoring case are then other files), else every
// entry equal to it ignoring the case of ASCII letters. Lookups take constant time.
class TEntrySelection {
public:
    TEntrySelection(const vcl::TStringList& names, const std::unordered_set<std::string>& entryNames);
    bool Selects(const std::string& entryName) const;

private:
    std::unordered_set<std::string> FExact;
    std::unordered_set<std::string> FFolded;
};

// Puts the rebuilt archive Temp in place of Name with one rename, so Name is never
// missing; when the rename fails the new contents stay in Temp. Nothing is raised.
void ReplaceWithTemp(const std::string& Name, const std::string& Temp);

// Entry names separate their components with '\', paths on disk with '/'.
std::string EntryNameFromPath(const std::string& Path);
std::string PathFromEntryName(const std::string& EntryName);

// The name of the temporary file an archive is rebuilt in.
std::string TempArchiveName(const std::string& ArchiveName);

}  // namespace brevix
