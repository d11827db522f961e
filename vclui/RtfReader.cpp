/*
 * Turns rich text into a QTextDocument in two passes. Parse walks the bytes once, keeping a stack
 * of groups whose top holds the current formatting and destination; text gathers in FCurrent, and
 * a paragraph mark files it in FParagraphs with its formatting and, in a table, its row and
 * column. Build then writes the paragraphs through a text cursor, resolving font names and colours
 * only at that point. The limits are enforced while parsing, so a document that breaks one raises
 * before the target is touched. Parse must therefore run first, and once per parser.
 */
#include "vclui/RtfReader_p.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLength>
#include <QTextOption>
#include <QTextTable>
#include <QTextTableCell>
#include <QTextTableFormat>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "vcl/CodePages.h"
#include "vclui/Controls.h"
#include "vclui/RtfKeywords_p.h"
#include "vclui/RtfUnits_p.h"

namespace vcl {

namespace {

using rtf::TKeyword;

constexpr int kMaxHalfPoints = 3276;  // 1638 points, the largest size editors offer
// 12 points; used where \fs is absent, has no number or gives zero or less.
constexpr int kDefaultHalfPoints = 24;
constexpr int kMaxUnicodeSkip = 255;
constexpr size_t kMaxTabStops = 64;
// Longer names are blanked by ControlWord and so count as unknown.
constexpr size_t kMaxKeywordLength = 32;
constexpr int kMaxColumns = 64;  // a row's cells past this share its last column

enum class TDestination { Text, FontTable, ColorTable, AnsiAlternative, Skip };

enum class TVerticalPosition { Normal, Super, Sub };

// Writers that size East Asian text apart from the rest mark such text \dbch and
// give its size as \afsN after that mark; other classes keep the ordinary size.
enum class TCharClass { Ordinary, DoubleByte, Other };

// Compared as a whole by AppendCharacter to tell whether a character continues the last run, so a
// field added here splits runs without further code. The initial values are what \plain restores.
struct TCharState {
    int Font = -1;  // -1: the document's default font
    int HalfPoints = kDefaultHalfPoints;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    bool Protected = false;
    int Foreground = 0;  // colour table index; an empty or missing entry means automatic
    int Background = 0;
    TVerticalPosition Vertical = TVerticalPosition::Normal;
    TCharClass Class = TCharClass::Ordinary;
    int DoubleByteHalfPoints = 0;  // 0: as the ordinary size
    bool operator==(const TCharState&) const = default;
};

struct TTabStop {
    int Twips;
    QTextOption::TabType Type;
};

// A paragraph takes this as it stands at its mark, not where its text began. The initial values
// are what \pard restores, which includes leaving the table.
struct TParaState {
    Qt::Alignment Alignment = Qt::AlignLeft;
    int LeftIndent = 0;  // twips
    int RightIndent = 0;
    int FirstIndent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    // With LineMultiple this counts 240ths of a line. Without it the unit is twips, a positive
    // value being a minimum height and a negative one an exact height.
    int LineSpacing = 0;  // 0: single
    bool LineMultiple = false;
    std::vector<TTabStop> Tabs;
    // Holds for the next stop alone: \tqr\tx1440\tx2880 gives a right tab at 1440 and a left tab
    // at 2880.
    QTextOption::TabType PendingTabType = QTextOption::LeftTab;
    bool InTable = false;
};

struct TGroup {
    TDestination Destination = TDestination::Text;
    TDestination OutsideAlternative = TDestination::Text;  // restored by \*\ud inside \upr
    TCharState Char;
    TParaState Para;
    int UnicodeSkip = 1;
};

struct TRun {
    TCharState Char;
    QString Text;
};

struct TParagraph {
    TParaState Para;
    TCharState Mark;  // the formatting of the paragraph mark, which sizes an empty line
    std::vector<TRun> Runs;
    int Table = -1;  // the table whose cell holds the paragraph; -1: none
    int Row = 0;
    int Column = 0;
};

// The definition of the row being read (\trowd): the right edges of its cells.
struct TRowDefinition {
    std::vector<int> CellRight;  // twips
    bool AutoFit = false;
};

// Rows counts finished rows, so while a row is being read it is also that row's index. Columns
// follows the widest row.
struct TTable {
    int Rows = 0;
    int Columns = 0;
    std::vector<int> Widths;  // twips, from the first row that defines every column
    bool AutoFit = false;
};

struct TFontEntry {
    QString Name;
    int Charset = -1;  // -1: none given
};

// Given tells black, written as three zeros, from an entry without any component.
struct TColorEntry {
    int Red = 0, Green = 0, Blue = 0;
    bool Given = false;
};

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Characters a document may not hold as text: controls other than tab, and the
// code points the document keeps for its own structure (frame markers, object places).
bool IsUnwanted(char16_t c) {
    return (c < 0x20 && c != u'\t') || c == 0x7F || (c >= 0xFDD0 && c <= 0xFDEF) || c == 0xFFFC || c == 0xFFFE ||
           c == 0xFFFF;
}

// Pairs surrogates or replaces those left alone, so the document holds valid text.
QString ValidText(const QString& text) {
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        if (c.isHighSurrogate() && i + 1 < out.size() && out.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            out[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

// Holds a view of the bytes and a reference to the limits, so both must outlive the parser.
class TRtfParser {
public:
    TRtfParser(std::string_view data, const TRtfLimits& limits) : FData(data), FLimits(limits) {}

    void Parse() {
        // Never popped, so Group() has an entry to return even after a stray closing brace.
        FGroups.emplace_back();  // the state outside every group
        while (FPos < FData.size() && !FEnded) {
            const char c = FData[FPos++];
            switch (c) {
                case '{': OpenGroup(); break;
                case '}': CloseGroup(); break;
                case '\\': ControlSequence(); break;
                // Bare line ends are layout of the file, not text; a backslash before one makes it
                // a paragraph mark.
                case '\r':
                case '\n': break;
                case '\t': TextCharacter(u'\t'); break;
                default: TextByte(static_cast<uint8_t>(c)); break;
            }
        }
        // The input stopped before the outermost group closed, so the innermost open group formats
        // whatever text is left.
        if (!FEnded) FinishDocument(Group());
    }

    void Build(QTextDocument& document) const {
        const bool undo = document.isUndoRedoEnabled();
        document.setUndoRedoEnabled(false);
        document.clear();
        QTextCursor cursor(&document);
        bool fresh = true;  // the cursor is in an empty block that no paragraph has taken
        QTextTable* table = nullptr;
        int tableIndex = -1, row = -1, column = -1;
        for (const TParagraph& p : FParagraphs) {
            if (p.Table >= 0) {
                // Two tables never follow each other directly, as only a paragraph outside the
                // table, or the end of the document, closes one. The cursor has therefore left the
                // previous table here.
                if (p.Table != tableIndex) {
                    const TTable& t = FTables[static_cast<size_t>(p.Table)];
                    table = cursor.insertTable(t.Rows, t.Columns, TableFormat(t));
                    tableIndex = p.Table;
                    row = column = -1;
                }
                // Further paragraphs of the same cell skip this and are added as new blocks. A
                // cell just entered already holds one empty block, which its first paragraph takes
                // over.
                if (p.Row != row || p.Column != column) {
                    cursor = table->cellAt(p.Row, p.Column).firstCursorPosition();
                    row = p.Row;
                    column = p.Column;
                    fresh = true;
                }
            } else if (table != nullptr) {
                // One past the table's last position lies the block Qt keeps after a table; using
                // it avoids an extra empty paragraph.
                cursor.setPosition(table->lastPosition() + 1);
                table = nullptr;
                tableIndex = -1;
                fresh = true;
            }
            if (std::exchange(fresh, false)) {
                cursor.setBlockFormat(BlockFormat(p.Para));
                cursor.setBlockCharFormat(CharFormat(p.Mark));
            } else {
                cursor.insertBlock(BlockFormat(p.Para), CharFormat(p.Mark));
            }
            for (const TRun& run : p.Runs) cursor.insertText(ValidText(run.Text), CharFormat(run.Char));
        }
        document.setUndoRedoEnabled(undo);
    }

private:
    TGroup& Group() { return FGroups.back(); }

    void OpenGroup() {
        // The stack has one entry outside the document, so its size equals the depth of the brace
        // being opened: with a limit of 100, the 101st nested brace raises.
        if (static_cast<int>(FGroups.size()) > FLimits.MaxGroupDepth)
            throw EOutOfResources("The rich text is nested more than " + std::to_string(FLimits.MaxGroupDepth) +
                                  " groups deep");
        // The destination is copied along, so groups nested in a skipped one stay skipped.
        FGroups.push_back(Group());
        FUnicodePending = 0;
        FStarPending = false;
        FLeadBytePending = false;
    }

    void CloseGroup() {
        FUnicodePending = 0;
        FStarPending = false;
        FLeadBytePending = false;
        if (FGroups.size() <= 1) return;  // a stray closing brace
        // Two entries mean that this brace closes the outermost group. Finishing comes before the
        // pop because the last paragraph takes its formatting from this group.
        if (FGroups.size() == 2) {
            // The document's own group ends the document; what follows is not read.
            FinishDocument(Group());
            FEnded = true;
        }
        FGroups.pop_back();
    }

    void ControlSequence() {
        if (FPos >= FData.size()) return;
        const char c = FData[FPos];
        if (IsLetter(c)) {
            ControlWord();
            return;
        }
        ++FPos;
        // Set again just below for \*, and used up by the next control word, so the mark applies
        // to that word alone.
        FStarPending = false;
        switch (c) {
            case '*': FStarPending = true; return;
            case '\'': {
                // \'e9 gives 14 * 16 + 9 = 233. Without two hex digits only the backslash and the
                // quote are consumed, and what follows is read as ordinary input.
                const int high = FPos < FData.size() ? HexValue(FData[FPos]) : -1;
                const int low = FPos + 1 < FData.size() ? HexValue(FData[FPos + 1]) : -1;
                if (high < 0 || low < 0) return;
                FPos += 2;
                HexByte(static_cast<uint8_t>(high * 16 + low));
                return;
            }
            case '\\':
            case '{':
            case '}': TextByte(static_cast<uint8_t>(c)); return;
            case '~': TextCharacter(u'\u00A0'); return;
            case '-': TextCharacter(u'\u00AD'); return;
            case '_': TextCharacter(u'\u2011'); return;
            case '\r':
            case '\n': Paragraph(); return;
            default: SkippedSymbol(); return;
        }
    }

    // Reads a name, an optional signed number and one optional space, then decides by the group's
    // destination whether the word acts. Words in a skipped group are still read to their end,
    // which keeps the position right.
    void ControlWord() {
        const size_t start = FPos;
        while (FPos < FData.size() && IsLetter(FData[FPos])) ++FPos;
        std::string_view name = FData.substr(start, FPos - start);
        if (name.size() > kMaxKeywordLength) name = {};

        bool hasParam = false;
        bool negative = false;
        int64_t value = 0;
        // A hyphen is a sign only before a digit; in \b-x it remains text.
        if (FPos + 1 < FData.size() && FData[FPos] == '-' && IsDigit(FData[FPos + 1])) {
            negative = true;
            ++FPos;
        }
        while (FPos < FData.size() && IsDigit(FData[FPos])) {
            // Past the cap digits are consumed but no longer added, so a number of any length fits
            // 64 bits; the clamp below then brings it into the range of int.
            if (value < (int64_t{1} << 40)) value = value * 10 + (FData[FPos] - '0');
            hasParam = true;
            ++FPos;
        }
        // One space belongs to the word; a second one is text.
        if (FPos < FData.size() && FData[FPos] == ' ') ++FPos;
        value = std::clamp<int64_t>(negative ? -value : value, INT32_MIN, INT32_MAX);
        const int param = static_cast<int>(value);

        // Comes before the destination checks because skipped groups hold binary data too: in
        // {\pict\bin3 }}}} the first three closing braces are data, and reading them as RTF would
        // close groups too early. The length is held to the bytes left, and a negative one counts
        // as zero.
        if (name == "bin") {
            // Binary data: its bytes are not RTF and are skipped whole.
            FPos += std::min<size_t>(static_cast<size_t>(std::max(param, 0)), FData.size() - FPos);
            SkippedSymbol();
            return;
        }
        const bool star = std::exchange(FStarPending, false);
        TGroup& g = Group();
        const rtf::TKeywordInfo* info = rtf::FindKeyword(name);
        if (g.Destination == TDestination::Skip) return;
        if (g.Destination == TDestination::AnsiAlternative) {
            // Only the Unicode form inside is read.
            if (star && info != nullptr && info->Keyword == TKeyword::UnicodeAlternative)
                g.Destination = g.OutsideAlternative;
            return;
        }
        if (star) {
            // An optional destination: read only those this reader knows as text.
            if (info == nullptr || info->Keyword != TKeyword::UnicodeAlternative) g.Destination = TDestination::Skip;
            return;
        }
        // The word is passed over but its group is not, so the text of an unlisted destination
        // reaches the document.
        if (info == nullptr) {
            SkippedSymbol();
            return;
        }
        Act(*info, hasParam, param);
    }

    // Carries out a known word. Changes to g, ch and pa end with the group, while code page,
    // default font, fonts, colours and row definition belong to the parser and stay in force after
    // the closing brace.
    void Act(const rtf::TKeywordInfo& info, bool hasParam, int param) {
        TGroup& g = Group();
        TCharState& ch = g.Char;
        TParaState& pa = g.Para;
        // For switches: \b and \b1 turn on, \b0 turns off.
        const bool on = !hasParam || param != 0;
        const auto twips = [&] { return std::clamp(param, -kMaxTwips, kMaxTwips); };
        switch (info.Keyword) {
            case TKeyword::FontTable:
                g.Destination = TDestination::FontTable;
                // Text before the first \fN belongs to no font and is dropped.
                FFontDefining = false;
                break;
            case TKeyword::ColorTable:
                g.Destination = TDestination::ColorTable;
                FColor = {};
                break;
            case TKeyword::SkippedDestination: g.Destination = TDestination::Skip; break;
            case TKeyword::AnsiAlternative:
                g.OutsideAlternative = g.Destination;
                g.Destination = TDestination::AnsiAlternative;
                break;
            case TKeyword::UnicodeAlternative: break;

            // The last code page word wins: \ansi\ansicpg1251 gives 1251, the reverse order the
            // default.
            case TKeyword::Ansi: FCodePage = kDefaultCodePage; break;
            case TKeyword::AnsiCodePage:
                if (hasParam && param > 0) FCodePage = param;
                break;
            case TKeyword::Mac: FCodePage = 10000; break;
            case TKeyword::Pc: FCodePage = 437; break;
            case TKeyword::Pca: FCodePage = 850; break;
            case TKeyword::DefaultFont:
                if (hasParam) FDefaultFont = param;
                break;
            case TKeyword::FontCharset:
                if (g.Destination == TDestination::FontTable && FFontDefining) FFonts[FFontNumber].Charset = param;
                break;
            case TKeyword::UnicodeSkip:
                if (hasParam) g.UnicodeSkip = std::clamp(param, 0, kMaxUnicodeSkip);
                break;
            case TKeyword::Unicode:
                if (!hasParam) break;
                UnicodeCharacter(static_cast<char16_t>(static_cast<uint32_t>(param) & 0xFFFF));
                FUnicodePending = g.UnicodeSkip;
                break;
            case TKeyword::Binary: break;
            case TKeyword::Red:
            case TKeyword::Green:
            case TKeyword::Blue:
                if (g.Destination == TDestination::ColorTable) {
                    const int v = std::clamp(param, 0, 255);
                    (info.Keyword == TKeyword::Red     ? FColor.Red
                     : info.Keyword == TKeyword::Green ? FColor.Green
                                                       : FColor.Blue) = v;
                    FColor.Given = true;
                }
                break;

            case TKeyword::Par: Paragraph(); break;
            case TKeyword::Line: TextCharacter(u'\u2028'); break;
            case TKeyword::Tab: TextCharacter(u'\t'); break;
            // Starts the edges afresh; otherwise a repeated definition would append to the earlier
            // one.
            case TKeyword::RowDefaults: FRowDefinition = {}; break;
            case TKeyword::CellRight:
                if (FRowDefinition.CellRight.size() < kMaxColumns)
                    FRowDefinition.CellRight.push_back(std::clamp(param, 0, kMaxColumns * kMaxTwips));
                break;
            case TKeyword::RowAutoFit: FRowDefinition.AutoFit = on; break;
            case TKeyword::InTable: pa.InTable = true; break;
            case TKeyword::Cell:
                // Outside a table a cell's end is read as the tab that separated cells of old.
                if (pa.InTable) EndCell();
                else TextCharacter(u'\t');
                break;
            case TKeyword::Row:
                // FTableOpen catches a \row after a \pard, which clears InTable while the row is
                // still unfinished.
                if (pa.InTable || FTableOpen) EndRow();
                else Paragraph();
                break;
            case TKeyword::Character: TextCharacter(info.Character); break;

            case TKeyword::Plain: ch = TCharState{}; break;
            case TKeyword::Font:
                // In the font table \fN opens an entry; elsewhere it selects a font, which may be
                // defined later or not at all.
                if (g.Destination == TDestination::FontTable) {
                    FFontNumber = param;
                    FFontDefining = true;
                    FFontNameDone = false;
                    FFonts[param];
                } else {
                    ch.Font = param;
                }
                break;
            case TKeyword::FontSize:
                // \fs1 is raised to 2, while \fs0 and a bare \fs give the default of 24.
                ch.HalfPoints = hasParam && param > 0 ? std::clamp(param, 2, kMaxHalfPoints) : kDefaultHalfPoints;
                break;
            case TKeyword::Bold: ch.Bold = on; break;
            case TKeyword::Italic: ch.Italic = on; break;
            case TKeyword::Underline: ch.Underline = on; break;
            case TKeyword::NoUnderline: ch.Underline = false; break;
            case TKeyword::Strike: ch.Strike = on; break;
            case TKeyword::Protect: ch.Protected = on; break;
            // The index is not checked against the table here; Color treats one out of range as
            // automatic.
            case TKeyword::Foreground: ch.Foreground = std::max(param, 0); break;
            case TKeyword::Background: ch.Background = std::max(param, 0); break;
            case TKeyword::Super: ch.Vertical = TVerticalPosition::Super; break;
            case TKeyword::Sub: ch.Vertical = TVerticalPosition::Sub; break;
            case TKeyword::NoSuperSub: ch.Vertical = TVerticalPosition::Normal; break;
            case TKeyword::Up: ch.Vertical = on ? TVerticalPosition::Super : TVerticalPosition::Normal; break;
            case TKeyword::Down: ch.Vertical = on ? TVerticalPosition::Sub : TVerticalPosition::Normal; break;
            case TKeyword::LowAnsi:
            case TKeyword::HighAnsi:
            case TKeyword::LeftToRight: ch.Class = TCharClass::Ordinary; break;
            case TKeyword::DoubleByte: ch.Class = TCharClass::DoubleByte; break;
            case TKeyword::RightToLeft: ch.Class = TCharClass::Other; break;
            case TKeyword::AssociatedFontSize:
                // \dbch\afs28 gives double-byte text 14 points; the same \afs28 after \loch
                // changes nothing.
                if (ch.Class == TCharClass::DoubleByte && hasParam && param > 0)
                    ch.DoubleByteHalfPoints = std::clamp(param, 2, kMaxHalfPoints);
                break;

            // No other word clears InTable, so table paragraphs go on until a \pard or the end of
            // the group that set it.
            case TKeyword::Pard: pa = TParaState{}; break;
            case TKeyword::AlignLeft: pa.Alignment = Qt::AlignLeft; break;
            case TKeyword::AlignRight: pa.Alignment = Qt::AlignRight; break;
            case TKeyword::AlignCenter: pa.Alignment = Qt::AlignHCenter; break;
            case TKeyword::AlignJustify: pa.Alignment = Qt::AlignJustify; break;
            case TKeyword::LeftIndent: pa.LeftIndent = twips(); break;
            case TKeyword::RightIndent: pa.RightIndent = twips(); break;
            case TKeyword::FirstIndent: pa.FirstIndent = twips(); break;
            case TKeyword::SpaceBefore: pa.SpaceBefore = std::max(twips(), 0); break;
            case TKeyword::SpaceAfter: pa.SpaceAfter = std::max(twips(), 0); break;
            case TKeyword::LineSpacing: pa.LineSpacing = twips(); break;
            case TKeyword::LineMultiple: pa.LineMultiple = param == 1; break;
            case TKeyword::TabStop:
            case TKeyword::BarTab:
                // A stop past the limit is dropped. The pending type is spent either way, also by
                // \tb, which is itself read as a left tab.
                if (pa.Tabs.size() < kMaxTabStops)
                    pa.Tabs.push_back({std::clamp(param, 0, kMaxTwips),
                                       info.Keyword == TKeyword::TabStop ? pa.PendingTabType : QTextOption::LeftTab});
                pa.PendingTabType = QTextOption::LeftTab;
                break;
            case TKeyword::TabRight: pa.PendingTabType = QTextOption::RightTab; break;
            case TKeyword::TabCenter: pa.PendingTabType = QTextOption::CenterTab; break;
            case TKeyword::TabDecimal: pa.PendingTabType = QTextOption::DelimiterTab; break;
        }
    }

    // A control word or symbol without meaning here still stands for one character
    // of the text that follows a \uN for readers without Unicode.
    void SkippedSymbol() {
        if (FUnicodePending > 0) --FUnicodePending;
    }

    bool TakeSkipped() {
        if (FUnicodePending == 0) return false;
        --FUnicodePending;
        return true;
    }

    // The code page of \'hh and 8-bit bytes: the current font's charset, else the document's.
    int CurrentCodePage(int fontNumber) const {
        // A negative number stands for the default font. A font that is undefined, has no charset,
        // or has one that maps to page 0 leaves the document's code page in force.
        const auto it = FFonts.find(fontNumber < 0 ? FDefaultFont : fontNumber);
        if (it != FFonts.end() && it->second.Charset >= 0) {
            const int page = CodePageOfCharset(it->second.Charset);
            if (page != 0) return page;
        }
        return FCodePage;
    }

    void TextByte(uint8_t b) {
        const TDestination d = Group().Destination;
        if (d == TDestination::Skip || d == TDestination::AnsiAlternative || TakeSkipped()) return;
        if (d == TDestination::ColorTable) {
            // \colortbl;\red255\green0\blue0; gives entry 0 without components, hence automatic,
            // and entry 1 as red. Other bytes in the table are ignored.
            if (b == ';') {
                FColors.push_back(FColor);
                FColor = {};
            }
            return;
        }
        if (d == TDestination::FontTable) {
            // A name stays closed after its ';' until the next \fN, so stray bytes between entries
            // cannot extend it.
            if (!FFontDefining || FFontNameDone) return;
            if (b == ';') {
                FFontNameDone = true;
                return;
            }
            AppendFontName(DecodeByte(CurrentCodePage(FFontNumber), b));
            return;
        }
        // ASCII needs no code page, except after a lead byte, whose trail byte may lie below 0x80.
        if (b < 0x80 && !FLeadBytePending) {
            if (!IsUnwanted(b)) AppendCharacter(b);
            return;
        }
        DecodedByte(b);
    }

    void HexByte(uint8_t b) {
        const TDestination d = Group().Destination;
        if (d != TDestination::Text) {
            // TextByte calls TakeSkipped itself, so calling it here too would count the byte
            // twice.
            if (d == TDestination::FontTable) TextByte(b);
            else TakeSkipped();
            return;
        }
        if (TakeSkipped()) return;
        DecodedByte(b);
    }

    // A byte of text in the current code page; a double-byte code page that has no
    // table here gives one replacement character for each lead and trail pair.
    void DecodedByte(uint8_t b) {
        const int page = CurrentCodePage(Group().Char.Font);
        if (IsDoubleByteCodePage(page)) {
            // Of the pair 82 A0 the first byte only sets the flag and the second gives one U+FFFD.
            // Whatever its value, a byte arriving here after a lead byte counts as its trail.
            if (FLeadBytePending) {
                FLeadBytePending = false;
                AppendCharacter(QChar::ReplacementCharacter);
            } else if (b >= 0x81) {
                FLeadBytePending = true;
            } else if (b >= 0x20 || b == '\t') {
                AppendCharacter(b);
            }
            return;
        }
        const char16_t c = DecodeByte(page, b);
        if (!IsUnwanted(c)) AppendCharacter(c);
    }

    void UnicodeCharacter(char16_t c) {
        const TDestination d = Group().Destination;
        if (d == TDestination::FontTable) {
            if (FFontDefining && !FFontNameDone) AppendFontName(c);
            return;
        }
        if (d != TDestination::Text) return;
        FUnicodePending = 0;
        // Inserting U+2029 would start a block that the paragraph list knows nothing of; as a line
        // separator it stays inside its paragraph.
        if (c == u'\u2029') c = u'\u2028';
        if (!IsUnwanted(c)) AppendCharacter(c);
    }

    // A ';' ends a font name in the table, so a name holding one could not be written back.
    void AppendFontName(char16_t c) {
        if (c != u'\t' && c != u';' && !IsUnwanted(c)) FFonts[FFontNumber].Name.append(QChar(c));
    }

    // Text that a control word or symbol stands for (\tab, \line, \emdash, \~, ...).
    void TextCharacter(char16_t c) {
        if (Group().Destination != TDestination::Text) return;
        if (TakeSkipped()) return;
        AppendCharacter(c);
    }

    void AppendCharacter(char16_t c) {
        // Document text passes here whatever its source, so the count is complete. It is in UTF-16
        // units, a surrogate pair being two, and text exactly at the limit is accepted.
        if (++FCharacters > FLimits.MaxCharacters)
            throw EOutOfResources("The rich text holds more than " + std::to_string(FLimits.MaxCharacters) +
                                  " characters");
        FLeadBytePending = false;
        const TCharState& ch = Group().Char;
        // Text goes on in the last run while the formatting is unchanged, so \b0 in text that is
        // not bold starts no new run.
        if (FCurrent.Runs.empty() || !(FCurrent.Runs.back().Char == ch)) FCurrent.Runs.push_back({ch, QString()});
        FCurrent.Runs.back().Text.append(QChar(c));
    }

    void Paragraph() {
        if (Group().Destination != TDestination::Text) return;
        if (TakeSkipped()) return;
        PushParagraph(Group());
    }

    // Files FCurrent as a finished paragraph with the formatting of g. The first paragraph with
    // InTable opens a table, and the next one without it closes that table.
    void PushParagraph(const TGroup& g) {
        if (static_cast<int>(FParagraphs.size()) >= FLimits.MaxParagraphs)
            throw EOutOfResources("The rich text holds more than " + std::to_string(FLimits.MaxParagraphs) +
                                  " paragraphs");
        FCurrent.Para = g.Para;
        FCurrent.Mark = g.Char;
        if (g.Para.InTable) {
            if (!FTableOpen) {
                FTables.emplace_back();
                FTableOpen = true;
                FCellIndex = 0;
                FRowColumns = 0;
            }
            FCurrent.Table = static_cast<int>(FTables.size()) - 1;
            FCurrent.Row = FTables.back().Rows;
            // Cells 63, 64 and 65, counted from 0, all land in column 63, where their paragraphs
            // follow one another.
            FCurrent.Column = std::min(FCellIndex, kMaxColumns - 1);
            // Keeps Column below the table's final width, which Build relies on when it asks for
            // the cell.
            FRowColumns = std::max(FRowColumns, FCurrent.Column + 1);
        } else {
            CloseTable();
        }
        FParagraphs.push_back(std::move(FCurrent));
        // The move leaves the numbers behind, and a stale Table would put later text in a cell.
        FCurrent = {};
    }

    // \cell: the paragraph before it is the last of the cell.
    void EndCell() {
        if (Group().Destination != TDestination::Text) return;
        if (TakeSkipped()) return;
        // Pushed even when empty, so that an empty cell keeps its place. The index rises
        // afterwards: in a\cell b\cell\row the texts go to columns 0 and 1.
        PushParagraph(Group());
        ++FCellIndex;
    }

    // \row: the row's cells are complete; text after the last \cell is a cell of its own.
    void EndRow() {
        if (Group().Destination != TDestination::Text) return;
        if (TakeSkipped()) return;
        if (!FCurrent.Runs.empty()) {
            // A copy, because the group's own InTable must not change. It may be false after a
            // \pard, and pushing the leftover text with that would close the table instead of
            // filling its last cell.
            TGroup g = Group();
            g.Para.InTable = true;
            PushParagraph(g);
        }
        if (FTableOpen && FRowColumns > 0) EndRowCells();  // else a row without cells
    }

    // A paragraph outside the table, or the end of the document, ends the table; a row
    // left open is complete.
    void CloseTable() {
        if (!FTableOpen) return;
        // A table is opened by a paragraph, so by the time it closes it has at least one row and
        // one column.
        if (FRowColumns > 0) EndRowCells();
        FClosedTableCells += int64_t{FTables.back().Rows} * FTables.back().Columns;
        FTableOpen = false;
    }

    void EndRowCells() {
        TTable& t = FTables.back();
        // Only the first row gives widths, each being the distance between neighbouring edges:
        // \cellx1440\cellx4320 yields 1440 and 2880. An edge that does not lie to the right of the
        // last ends the list, so no width is zero or negative.
        if (t.Rows == 0) {
            t.AutoFit = FRowDefinition.AutoFit;
            int left = 0;
            for (const int right : FRowDefinition.CellRight) {
                if (right <= left) break;
                t.Widths.push_back(std::min(right - left, kMaxTwips));
                left = right;
            }
        }
        // Rows of two and three cells make a table of three columns, the shorter row keeping an
        // empty cell.
        t.Columns = std::max(t.Columns, FRowColumns);
        ++t.Rows;
        // The full rectangle counts, since that is what Build creates: 1000 rows of one cell and
        // one row of 64 come to 1001 * 64 = 64064. The test at each row stops such a table before
        // it is built.
        if (FClosedTableCells + int64_t{t.Rows} * t.Columns > FLimits.MaxTableCells)
            throw EOutOfResources("The rich text's tables hold more than " + std::to_string(FLimits.MaxTableCells) +
                                  " cells");
        FCellIndex = 0;
        FRowColumns = 0;
    }

    // The text after the last paragraph mark is a paragraph of its own; an empty one
    // is not, as every paragraph of a saved document ends with a mark.
    void FinishDocument(const TGroup& last) {
        // Input without any text still yields one paragraph, which carries the formatting of an
        // empty document.
        if (!FCurrent.Runs.empty() || FParagraphs.empty()) PushParagraph(last);
        CloseTable();
    }

    QTextCharFormat CharFormat(const TCharState& s) const {
        QTextCharFormat f;
        // A font that is undefined or nameless sets no family, which leaves the document's default
        // font in place.
        const auto font = FFonts.find(s.Font < 0 ? FDefaultFont : s.Font);
        if (font != FFonts.end()) {
            const QString name = font->second.Name.trimmed();
            if (!name.isEmpty()) f.setFontFamilies(QStringList{name});
        }
        const bool doubleByteSize = s.Class == TCharClass::DoubleByte && s.DoubleByteHalfPoints > 0;
        // Division by 2.0 keeps the half: 21 half-points are 10.5 points.
        f.setFontPointSize((doubleByteSize ? s.DoubleByteHalfPoints : s.HalfPoints) / 2.0);
        f.setFontWeight(s.Bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.Italic);
        f.setFontUnderline(s.Underline);
        f.setFontStrikeOut(s.Strike);
        if (s.Protected) f.setProperty(kProtectedTextProperty, true);
        // An automatic colour is left unset rather than written as black or white, so the editor's
        // own colours show.
        if (const QColor c = Color(s.Foreground); c.isValid()) f.setForeground(c);
        if (const QColor c = Color(s.Background); c.isValid()) f.setBackground(c);
        if (s.Vertical == TVerticalPosition::Super) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        if (s.Vertical == TVerticalPosition::Sub) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        return f;
    }

    QColor Color(int index) const {
        if (index < 0 || static_cast<size_t>(index) >= FColors.size()) return {};
        const TColorEntry& e = FColors[static_cast<size_t>(index)];
        return e.Given ? QColor(e.Red, e.Green, e.Blue) : QColor();
    }

    // Columns take the widths of the table's first row unless the table fits its contents.
    static QTextTableFormat TableFormat(const TTable& t) {
        QTextTableFormat f;
        // Edges for two columns cannot size a table of three, so in that case no widths are set
        // and Qt lays the columns out.
        if (!t.AutoFit && static_cast<int>(t.Widths.size()) >= t.Columns) {
            QList<QTextLength> widths;
            for (int i = 0; i < t.Columns; ++i)
                widths.append(QTextLength(QTextLength::FixedLength, TwipsToPixels(t.Widths[static_cast<size_t>(i)])));
            f.setColumnWidthConstraints(widths);
        }
        return f;
    }

    static QTextBlockFormat BlockFormat(const TParaState& p) {
        QTextBlockFormat f;
        f.setAlignment(p.Alignment);
        f.setLeftMargin(TwipsToPixels(p.LeftIndent));
        f.setRightMargin(TwipsToPixels(p.RightIndent));
        f.setTextIndent(TwipsToPixels(p.FirstIndent));
        f.setTopMargin(TwipsToPixels(p.SpaceBefore));
        f.setBottomMargin(TwipsToPixels(p.SpaceAfter));
        // \sl240\slmult1 is single spacing and \sl360\slmult1 gives 150 percent. Without the
        // multiple, \sl480 is a minimum and \sl-480 an exact height, both of 24 points.
        const bool single = p.LineSpacing == 0 || (p.LineMultiple && std::abs(p.LineSpacing) == 240);
        if (!single) {
            if (p.LineMultiple)
                f.setLineHeight(std::abs(p.LineSpacing) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
            else if (p.LineSpacing > 0) f.setLineHeight(TwipsToPixels(p.LineSpacing), QTextBlockFormat::MinimumHeight);
            else f.setLineHeight(TwipsToPixels(-p.LineSpacing), QTextBlockFormat::FixedHeight);
        }
        if (!p.Tabs.empty()) {
            QList<QTextOption::Tab> tabs;
            for (const TTabStop& t : p.Tabs) tabs.append(QTextOption::Tab(TwipsToPixels(t.Twips), t.Type));
            f.setTabPositions(tabs);
        }
        return f;
    }

    std::string_view FData;
    const TRtfLimits& FLimits;
    size_t FPos = 0;
    bool FEnded = false;
    std::vector<TGroup> FGroups;
    bool FStarPending = false;
    int FUnicodePending = 0;
    bool FLeadBytePending = false;
    int FCodePage = kDefaultCodePage;
    int FDefaultFont = 0;

    std::map<int, TFontEntry> FFonts;
    int FFontNumber = 0;
    bool FFontDefining = false;
    bool FFontNameDone = false;
    std::vector<TColorEntry> FColors;
    TColorEntry FColor;

    std::vector<TParagraph> FParagraphs;
    // The paragraph being read; its Para, Mark and table place are filled in by PushParagraph.
    TParagraph FCurrent;
    int FCharacters = 0;

    TRowDefinition FRowDefinition;
    std::vector<TTable> FTables;
    bool FTableOpen = false;
    int FCellIndex = 0;   // cells the row has ended
    int FRowColumns = 0;  // columns the row's paragraphs take so far
    // The open table is left out and added by EndRowCells, as its size still changes.
    int64_t FClosedTableCells = 0;
};

}  // namespace

// The five bytes must come first, so a leading blank makes the input plain text. Shorter input
// simply compares unequal.
bool IsRichText(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

// Parse is where the limits raise; Build runs only after it has returned, which leaves the
// document as it was when the text is refused.
void ReadRtf(std::string_view rtf, QTextDocument& document, const TRtfLimits& limits) {
    TRtfParser parser(rtf, limits);
    parser.Parse();
    parser.Build(document);
}

}  // namespace vcl
