// Wildcard matching of file names against masks such as "*.txt" or "data??.*".
#include "archive/FileLists.h"

#include "vcl/FileRoutines.h"

namespace brevix {

// The loop compares only up to the star or the mask's end, so "ab*" accepts "abc" after two
// characters, while "ab" refuses it because the lengths 2 and 3 differ.
bool MatchNamePart(const std::string& Name, const std::string& Mask) {
    bool result = Mask == "*" || (Mask.empty() && Name.empty());
    size_t length = Mask.size();
    const auto star = Mask.find('*');
    const bool tailWildcard = star != std::string::npos && star >= 1;
    if (tailWildcard) length = star;
    // Keeps Name[i] inside the name; the mask "*" has already set result, so it still accepts an
    // empty part.
    if (Name.size() < length) return result;
    for (size_t i = 0; i < length && !result; ++i) {
        if (Mask[i] != '?' && Mask[i] != Name[i]) return false;
        if (i + 1 == length) result = tailWildcard || length == Name.size();
    }
    return result;
}

// Since the split is at the first dot, "a.tar.gz" has the extension "tar.gz" and "*.gz" does not
// match it. A mask without a dot accepts every extension.
bool MatchFileMask(const std::string& FileName, const std::string& Mask) {
    std::string baseMask = Mask;
    std::string extensionMask = "*";
    if (const auto dot = Mask.find('.'); dot != std::string::npos) {
        baseMask = Mask.substr(0, dot);
        extensionMask = Mask.substr(dot + 1, 999);
    }
    std::string base = FileName;
    std::string extension;
    if (const auto dot = FileName.find('.'); dot != std::string::npos) {
        base = FileName.substr(0, dot);
        extension = FileName.substr(dot + 1);
    }
    return MatchNamePart(vcl::AnsiLowerCase(base), vcl::AnsiLowerCase(baseMask)) &&
           MatchNamePart(vcl::AnsiLowerCase(extension), vcl::AnsiLowerCase(extensionMask));
}

}  // namespace brevix
