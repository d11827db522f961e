// Reads rich text (RTF) into a QTextDocument.
//
// The reader faces outside data: whatever the bytes, it never crashes, never loops and
// takes memory in proportion to the input. Text and formatting it understands (fonts,
// sizes, bold, italic, underline, strike-out, colours, super- and subscript, paragraph
// alignment, indents, spacing, tab stops, line breaks, tables with their rows, cells and
// column widths) are loaded; destinations that are
// not text (pictures, objects, document information, style sheets, headers, footers,
// anything marked \*) are skipped; damage such as unbalanced braces loads what can be
// read. A document beyond the limits below raises EOutOfResources (vclui/Controls.h).
#pragma once

#include <string_view>
#include "vclui/Export.h"

class QTextDocument;

namespace vcl {

// The character property that marks protected text (\protect): the rich edit asks
// before such text is changed. QTextFormat::UserProperty + 1.
inline constexpr int kProtectedTextProperty = 0x100000 + 1;

struct VCLUI_API TRtfLimits {
    int MaxGroupDepth = 512;       // nested groups
    int MaxCharacters = 16 << 20;  // UTF-16 units of text
    int MaxParagraphs = 1 << 20;
    int MaxTableCells = 1 << 18;  // rows times columns, over every table
};

// True when the bytes begin as rich text does: "{\rtf".
VCLUI_API bool IsRichText(std::string_view bytes);

// Replaces the document's contents with the rich text. Raises EOutOfResources when the
// text is past the limits; the document is then left unchanged.
VCLUI_API void ReadRtf(std::string_view rtf, QTextDocument& document, const TRtfLimits& limits = {});

}  // namespace vcl
