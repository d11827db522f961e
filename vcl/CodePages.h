// Code pages: the single-byte Windows and DOS tables, UTF-8, and the rich-text font
// charsets that name them. Database text columns and rich text both keep non-ASCII text
// as bytes of a code page; these turn such bytes into Unicode and back.
#pragma once

#include <cstdint>
#include <string>
#include "vcl/Export.h"

namespace vcl {

constexpr int cpWindows1252 = 1252;
constexpr int cpUTF8 = 65001;

// The platform's ANSI code page: the one stored text and rich text use when they name none.
constexpr int kDefaultCodePage = cpWindows1252;

// True for the code pages with a table here (437, 850, 874, 1250-1258, 10000).
VCL_API bool IsSingleByteCodePage(int codePage);

// True for the double-byte Far-East code pages (932, 936, 949, 950, 1361), which have
// no table here: a reader can only skip their character pairs.
VCL_API bool IsDoubleByteCodePage(int codePage);

// The character of one byte in a code page with a table; bytes below 0x80 are ASCII.
// A byte the code page leaves undefined gives U+FFFD. A code page without a table is
// read as 1252.
VCL_API char16_t DecodeByte(int codePage, uint8_t byte);

// The byte of a character in a code page with a table, or -1 when the code page cannot
// hold it (or has no table).
VCL_API int EncodeChar(int codePage, char16_t c);

// As DecodeByte and EncodeChar, but for stored text that must come back byte for byte:
// an undefined byte from 0x80 to 0x9F stands for the C1 control with its number, and
// that control is stored as that byte again.
VCL_API char16_t DecodeStoredByte(int codePage, uint8_t byte);
VCL_API int EncodeStoredChar(int codePage, char32_t c);

// The code page of an RTF font charset (\fcharsetN): 0 when the charset names none
// (ANSI default 1, symbol 2), so the document's code page applies.
VCL_API int CodePageOfCharset(int charset);

// The font charset that stands for a code page in a font table (0 for 1252 and for
// code pages without one).
VCL_API int CharsetOfCodePage(int codePage);

// The code pages a database connection may keep its text in: 1252 and UTF-8.
VCL_API bool IsSupportedCodePage(int codePage);
// Stored bytes to UTF-8 (UTF-8 and code pages without a table: unchanged). Every 1252
// byte has a character, so decoding never fails and encoding the result gives the same
// bytes back.
VCL_API std::string DecodeText(const std::string& stored, int codePage);
// UTF-8 to stored bytes. Returns false, with a description of the first character that
// cannot be stored (or of bad UTF-8) in problem, when the text does not fit the code page.
VCL_API bool EncodeText(const std::string& text, int codePage, std::string& stored, std::string& problem);
// Appends a code point (up to U+10FFFF) as UTF-8.
VCL_API void AppendUtf8(std::string& out, uint32_t c);
// Line breaks in the platform's text form: a lone LF becomes CR LF.
VCL_API std::string ToCrLf(const std::string& text);

}  // namespace vcl
