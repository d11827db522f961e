// Text between the application (UTF-8) and a column's stored bytes in a code page.
#pragma once

#include <string>

namespace vcl {

constexpr int cpWindows1252 = 1252;
constexpr int cpUTF8 = 65001;

bool IsSupportedCodePage(int codePage);
// Stored bytes to UTF-8. Every 1252 byte has a character, so decoding never fails and
// encoding the result gives the same bytes back.
std::string DecodeText(const std::string& stored, int codePage);
// UTF-8 to stored bytes. Returns false, with a description of the first character that
// cannot be stored (or of bad UTF-8) in problem, when the text does not fit the code page.
bool EncodeText(const std::string& text, int codePage, std::string& stored, std::string& problem);
// Line breaks in the platform's text form: a lone LF becomes CR LF.
std::string ToCrLf(const std::string& text);

}  // namespace vcl
