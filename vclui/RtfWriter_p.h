// Writes a QTextDocument as rich text (RTF).
//
// The output is 7-bit: characters of the chosen code page are written as \'hh (the
// code page is named by \ansicpg and by the fonts' charsets), all others as \uN (a signed
// 16-bit unit) with a question mark for readers without Unicode. Fonts, sizes, bold, italic, underline,
// strike-out, colours, super- and subscript, paragraph alignment, indents, spacing,
// line spacing, tab stops, tabs, line breaks and tables (rows, cells, column widths) are
// kept; the reader reads all of them back. Pictures, list bullets, table borders and merged
// cells are not written (a merged cell's text is written in its first place).
#pragma once

#include <string>

#include "vcl/CodePages.h"
#include "vclui/Export.h"

class QTextDocument;

namespace vcl {

// A code page without a table here is written as 1252.
VCLUI_API std::string WriteRtf(const QTextDocument& document, int codePage = kDefaultCodePage);

}  // namespace vcl
