/*
 * Maps the name of an RTF control word to the action the reader takes for it. The names sit in one
 * constant hash table, built on the first lookup and shared by later ones; FindKeyword is the way
 * in, and the reader's ControlWord asks it about a word before acting on it. Several names may
 * share one action, so the reader handles an action once however many spellings lead to it. A name
 * that is absent is not an error: the reader passes over the word and goes on reading its group.
 */
#include "vclui/RtfKeywords_p.h"

#include <unordered_map>

namespace vcl::rtf {

namespace {

using K = TKeyword;

// A new spelling of a known action needs just a row here, as "striked" has beside "strike"; a new
// action also needs a TKeyword value and a case in the reader's Act. Leaving a destination out has
// an effect too: its text is read into the document. That is how a field works: the instruction in
// "fldinst" is dropped, while the result group, whose word is not listed, shows as text.
const std::unordered_map<std::string_view, TKeywordInfo>& Table() {
    // The keys are views of string literals, which live as long as the program; a key made from a
    // temporary string would dangle. A name must appear once, as the map silently keeps a single
    // entry for equal keys. The second value matters for Character rows alone and is 0 in the
    // others.
    static const std::unordered_map<std::string_view, TKeywordInfo> table = {
        {"fonttbl", {K::FontTable, 0}},
        {"colortbl", {K::ColorTable, 0}},
        // Destinations that hold no document text. Anything introduced by \* is
        // skipped as well, so only those that writers emit without it are listed.
        {"stylesheet", {K::SkippedDestination, 0}},
        {"info", {K::SkippedDestination, 0}},
        {"pict", {K::SkippedDestination, 0}},
        {"object", {K::SkippedDestination, 0}},
        {"header", {K::SkippedDestination, 0}},
        {"headerl", {K::SkippedDestination, 0}},
        {"headerr", {K::SkippedDestination, 0}},
        {"headerf", {K::SkippedDestination, 0}},
        {"footer", {K::SkippedDestination, 0}},
        {"footerl", {K::SkippedDestination, 0}},
        {"footerr", {K::SkippedDestination, 0}},
        {"footerf", {K::SkippedDestination, 0}},
        {"footnote", {K::SkippedDestination, 0}},
        {"fldinst", {K::SkippedDestination, 0}},
        {"listtable", {K::SkippedDestination, 0}},
        {"listoverridetable", {K::SkippedDestination, 0}},
        {"revtbl", {K::SkippedDestination, 0}},
        {"filetbl", {K::SkippedDestination, 0}},
        {"rsidtbl", {K::SkippedDestination, 0}},
        {"xmlnstbl", {K::SkippedDestination, 0}},
        {"pgdsctbl", {K::SkippedDestination, 0}},
        {"nonshppict", {K::SkippedDestination, 0}},
        {"shpinst", {K::SkippedDestination, 0}},
        {"template", {K::SkippedDestination, 0}},
        {"xe", {K::SkippedDestination, 0}},
        {"tc", {K::SkippedDestination, 0}},
        {"txe", {K::SkippedDestination, 0}},
        {"rxe", {K::SkippedDestination, 0}},
        {"upr", {K::AnsiAlternative, 0}},
        {"ud", {K::UnicodeAlternative, 0}},

        {"ansi", {K::Ansi, 0}},
        {"ansicpg", {K::AnsiCodePage, 0}},
        {"mac", {K::Mac, 0}},
        {"pc", {K::Pc, 0}},
        {"pca", {K::Pca, 0}},
        {"deff", {K::DefaultFont, 0}},
        {"fcharset", {K::FontCharset, 0}},
        {"uc", {K::UnicodeSkip, 0}},
        {"u", {K::Unicode, 0}},
        {"bin", {K::Binary, 0}},
        {"red", {K::Red, 0}},
        {"green", {K::Green, 0}},
        {"blue", {K::Blue, 0}},

        {"par", {K::Par, 0}},
        {"sect", {K::Par, 0}},
        {"page", {K::Par, 0}},
        {"row", {K::Row, 0}},
        // Tables nested in a cell are read as the outer cell's text.
        {"nestrow", {K::Par, 0}},
        {"line", {K::Line, 0}},
        {"tab", {K::Tab, 0}},
        {"cell", {K::Cell, 0}},
        {"nestcell", {K::Tab, 0}},
        {"trowd", {K::RowDefaults, 0}},
        {"cellx", {K::CellRight, 0}},
        {"trautofit", {K::RowAutoFit, 0}},
        {"intbl", {K::InTable, 0}},
        {"emdash", {K::Character, u'\u2014'}},
        {"endash", {K::Character, u'\u2013'}},
        {"emspace", {K::Character, u'\u2003'}},
        {"enspace", {K::Character, u'\u2002'}},
        {"qmspace", {K::Character, u'\u2005'}},
        {"bullet", {K::Character, u'\u2022'}},
        {"lquote", {K::Character, u'\u2018'}},
        {"rquote", {K::Character, u'\u2019'}},
        {"ldblquote", {K::Character, u'\u201C'}},
        {"rdblquote", {K::Character, u'\u201D'}},
        {"zwj", {K::Character, u'\u200D'}},
        {"zwnj", {K::Character, u'\u200C'}},
        {"ltrmark", {K::Character, u'\u200E'}},
        {"rtlmark", {K::Character, u'\u200F'}},

        {"plain", {K::Plain, 0}},
        {"f", {K::Font, 0}},
        {"fs", {K::FontSize, 0}},
        {"b", {K::Bold, 0}},
        {"i", {K::Italic, 0}},
        {"ul", {K::Underline, 0}},
        {"uld", {K::Underline, 0}},
        {"uldash", {K::Underline, 0}},
        {"uldashd", {K::Underline, 0}},
        {"uldashdd", {K::Underline, 0}},
        {"uldb", {K::Underline, 0}},
        {"ulhwave", {K::Underline, 0}},
        {"ulldash", {K::Underline, 0}},
        {"ulth", {K::Underline, 0}},
        {"ulthd", {K::Underline, 0}},
        {"ulthdash", {K::Underline, 0}},
        {"ulthdashd", {K::Underline, 0}},
        {"ulthdashdd", {K::Underline, 0}},
        {"ulthldash", {K::Underline, 0}},
        {"ululdbwave", {K::Underline, 0}},
        {"ulw", {K::Underline, 0}},
        {"ulwave", {K::Underline, 0}},
        {"ulnone", {K::NoUnderline, 0}},
        {"strike", {K::Strike, 0}},
        {"striked", {K::Strike, 0}},
        {"protect", {K::Protect, 0}},
        {"cf", {K::Foreground, 0}},
        {"cb", {K::Background, 0}},
        {"highlight", {K::Background, 0}},
        {"chcbpat", {K::Background, 0}},
        {"super", {K::Super, 0}},
        {"sub", {K::Sub, 0}},
        {"nosupersub", {K::NoSuperSub, 0}},
        {"up", {K::Up, 0}},
        {"dn", {K::Down, 0}},
        {"loch", {K::LowAnsi, 0}},
        {"hich", {K::HighAnsi, 0}},
        {"dbch", {K::DoubleByte, 0}},
        {"rtlch", {K::RightToLeft, 0}},
        {"ltrch", {K::LeftToRight, 0}},
        {"afs", {K::AssociatedFontSize, 0}},

        {"pard", {K::Pard, 0}},
        {"ql", {K::AlignLeft, 0}},
        {"qr", {K::AlignRight, 0}},
        {"qc", {K::AlignCenter, 0}},
        {"qj", {K::AlignJustify, 0}},
        {"li", {K::LeftIndent, 0}},
        {"ri", {K::RightIndent, 0}},
        {"fi", {K::FirstIndent, 0}},
        {"sb", {K::SpaceBefore, 0}},
        {"sa", {K::SpaceAfter, 0}},
        {"sl", {K::LineSpacing, 0}},
        {"slmult", {K::LineMultiple, 0}},
        {"tx", {K::TabStop, 0}},
        {"tb", {K::BarTab, 0}},
        {"tqr", {K::TabRight, 0}},
        {"tqc", {K::TabCenter, 0}},
        {"tqdec", {K::TabDecimal, 0}},
    };
    return table;
}

}  // namespace

// The whole name must match, case included, so "u", "uc" and "ul" do not get in each other's way
// and "PAR" is unknown. The name is read during the call only, so it may point into the caller's
// buffer. An empty name, which the reader passes for an overlong word, is not in the table and
// gives nullptr.
const TKeywordInfo* FindKeyword(std::string_view name) {
    const auto& table = Table();
    const auto it = table.find(name);
    // The pointer stays valid for later use, as the table is static and does not change after it
    // is built.
    return it == table.end() ? nullptr : &it->second;
}

}  // namespace vcl::rtf
