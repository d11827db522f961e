/*
 * Turns typed text into keys, methods and levels, and lists the accepted names for messages. The
 * parsers write their output argument only on success, so a caller's value survives a refusal.
 * Names come from kMethods and kLevels for both matching and listing, so a new table entry reaches
 * both.
 */
#include "values/ValueText.h"

#include <vector>

#include "vcl/FileRoutines.h"

namespace brevix::values {

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool ParseKey(const std::string& text, int32_t& key) {
    const std::string t = Trimmed(text);
    if (t.empty()) return false;
    uint64_t magnitude = 0;
    bool negative = false;
    size_t i = 0;
    int base = 10;
    // Hex takes no sign: "-0x1F" goes the decimal way and fails at the x, as does a bare "0x".
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        i = 2;
        if (t.size() - i > 8) return false;
    } else if (t[0] == '-') {
        negative = true;
        i = 1;
    } else if (t[0] == '+') {
        i = 1;
    }
    // Refuses a lone sign, and keeps the sum below far from 64-bit overflow. Leading zeros count
    // towards the ten digits.
    if (i == t.size() || t.size() - i > 10) return false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        magnitude = magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    }
    if (negative ? magnitude > 2147483648u : magnitude > 4294967295u) return false;
    // Negating as unsigned is defined even for -2147483648, which becomes 0x80000000. Different
    // spellings can mean one key: -1, 4294967295 and 0xFFFFFFFF all give -1.
    const uint32_t bits =
        negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(magnitude)) : static_cast<uint32_t>(magnitude);
    // Tested on the result, so "-0" and "0x0" are refused too.
    if (bits == 0) return false;
    key = static_cast<int32_t>(bits);
    return true;
}

bool MethodByName(const std::string& name, TCodingMethod& method) {
    for (const TMethodInfo& info : kMethods)
        if (info.TypedName != nullptr &&
            (vcl::CompareText(name, info.TypedName) == 0 || vcl::CompareText(name, info.ID) == 0)) {
            method = info.Method;
            return true;
        }
    return false;
}

namespace {
std::string ListedAsText(const std::vector<const char*>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        // The last name gets " or " with no comma; a single name stands alone.
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}
}  // namespace

std::string TypedMethodNames() {
    std::vector<const char*> names;
    for (const TMethodInfo& info : kMethods)
        if (info.TypedName != nullptr) names.push_back(info.TypedName);
    return ListedAsText(names);
}

bool LevelByName(const std::string& name, TCompressionLevel& level) {
    for (const TLevelInfo& info : kLevels)
        if (vcl::CompareText(name, info.TypedName) == 0) {
            level = info.Level;
            return true;
        }
    return false;
}

std::string TypedLevelNames() {
    std::vector<const char*> names;
    for (const TLevelInfo& info : kLevels) names.push_back(info.TypedName);
    return ListedAsText(names);
}

}  // namespace brevix::values
