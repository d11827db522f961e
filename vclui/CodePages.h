// Single-byte Windows and DOS code pages and the RTF font charsets that name them.
// Rich text keeps its non-ASCII text as bytes of a code page (\ansicpgN, \fcharsetN,
// \'hh); these tables turn such bytes into Unicode and back.
#pragma once

#include <cstdint>

namespace vcl {

// The code page a rich-text document uses when it names none.
constexpr int kDefaultCodePage = 1252;

// True for the code pages with a table here (437, 850, 874, 1250-1258, 10000).
bool IsSingleByteCodePage(int codePage);

// True for the double-byte Far-East code pages (932, 936, 949, 950, 1361), which have
// no table here: a reader can only skip their character pairs.
bool IsDoubleByteCodePage(int codePage);

// The character of one byte in a code page with a table; bytes below 0x80 are ASCII.
// A byte the code page leaves undefined gives U+FFFD. A code page without a table is
// read as 1252.
char16_t DecodeByte(int codePage, uint8_t byte);

// The byte of a character in a code page with a table, or -1 when the code page cannot
// hold it (or has no table).
int EncodeChar(int codePage, char16_t c);

// The code page of an RTF font charset (\fcharsetN): 0 when the charset names none
// (ANSI default 1, symbol 2), so the document's code page applies.
int CodePageOfCharset(int charset);

// The font charset that stands for a code page in a font table (0 for 1252 and for
// code pages without one).
int CharsetOfCodePage(int codePage);

}  // namespace vcl
