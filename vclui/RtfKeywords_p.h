// The RTF control words the reader acts on, looked up by name.
#pragma once

#include <string_view>
#include "vclui/Export.h"

namespace vcl::rtf {

enum class TKeyword {
    // Destinations: groups whose text is not document text, or is read another way.
    FontTable, ColorTable, SkippedDestination, UnicodeAlternative, AnsiAlternative,
    // Document settings and Unicode.
    Ansi, AnsiCodePage, Mac, Pc, Pca, DefaultFont, FontCharset, UnicodeSkip, Unicode, Binary,
    Red, Green, Blue,
    // Text.
    Par, Line, Tab, Character,
    // Tables: a row's definition (\trowd, \cellxN, \trautofit), its paragraphs (\intbl)
    // and the ends of its cells and of the row.
    RowDefaults, CellRight, RowAutoFit, InTable, Cell, Row,
    // Character formatting.
    Plain, Font, FontSize, Bold, Italic, Underline, NoUnderline, Strike, Protect, Foreground, Background,
    Super, Sub, NoSuperSub, Up, Down,
    // Character classes of the text that follows; \afs sizes the double-byte class.
    LowAnsi, HighAnsi, DoubleByte, RightToLeft, LeftToRight, AssociatedFontSize,
    // Paragraph formatting.
    Pard, AlignLeft, AlignRight, AlignCenter, AlignJustify, LeftIndent, RightIndent,
    FirstIndent, SpaceBefore, SpaceAfter, LineSpacing, LineMultiple, TabStop, BarTab,
    TabRight, TabCenter, TabDecimal,
};

struct VCLUI_API TKeywordInfo {
    TKeyword Keyword;
    char16_t Character;  // the character of a Character keyword (\emdash, \bullet, ...)
};

// The keyword's meaning, or nullptr for a control word the reader ignores.
VCLUI_API const TKeywordInfo* FindKeyword(std::string_view name);

}  // namespace vcl::rtf
