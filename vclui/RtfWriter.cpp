#include "vclui/RtfWriter_p.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextLength>
#include <QTextOption>
#include <QTextTable>
#include <QTextTableCell>
#include <QTextTableFormat>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vclui/RtfReader_p.h"
#include "vclui/RtfUnits_p.h"

namespace vcl {

namespace {

constexpr int kMaxHalfPoints = 3276;
constexpr int kTextWidthTwips = 9360;  // 6.5 inches: a letter page's text, which other readers lay a table out in

struct TResolvedChar {
    QString Family;
    int HalfPoints = 24;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool Strike = false;
    bool Protected = false;
    QColor Foreground;  // invalid: automatic
    QColor Background;
    QTextCharFormat::VerticalAlignment Vertical = QTextCharFormat::AlignNormal;
};

class TRtfWriter {
public:
    TRtfWriter(const QTextDocument& document, int codePage)
        : FDocument(document), FCodePage(IsSingleByteCodePage(codePage) ? codePage : kDefaultCodePage) {}

    std::string Write() {
        // Fonts and colours are numbered before the body is written, so the tables
        // come first as readers expect.
        FontNumber(FDocument.defaultFont().family());
        for (QTextBlock b = FDocument.begin(); b.isValid(); b = b.next()) {
            Register(Resolve(b.charFormat()));
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().isValid()) Register(Resolve(it.fragment().charFormat()));
        }
        std::string body;
        WriteFrame(body, *FDocument.rootFrame());

        std::string out = "{\\rtf1\\ansi\\ansicpg" + std::to_string(FCodePage) + "\\deff0\\uc1";
        out += "{\\fonttbl";
        const int charset = CharsetOfCodePage(FCodePage);
        for (size_t i = 0; i < FFonts.size(); ++i) {
            out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset" + std::to_string(charset) + " ";
            AppendText(out, FFonts[i], true);
            out += ";}";
        }
        out += "}\n{\\colortbl ;";
        for (const QColor& c : FColors)
            out += "\\red" + std::to_string(c.red()) + "\\green" + std::to_string(c.green()) + "\\blue" +
                   std::to_string(c.blue()) + ";";
        out += "}\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    TResolvedChar Resolve(const QTextCharFormat& f) const {
        // Properties the format leaves open come from the document's default font.
        const QFont font = f.font().resolve(FDocument.defaultFont());
        TResolvedChar r;
        r.Family = font.family();
        // A size in pixels (the control's font is one) is the same size in points at the
        // document's 96 pixels an inch; writing it as the 12-point default would change it.
        double points = font.pointSizeF();
        if (points <= 0 && font.pixelSize() > 0) points = font.pixelSize() * 72.0 / 96.0;
        if (points <= 0) points = 12.0;
        r.HalfPoints = static_cast<int>(std::clamp(std::lround(points * 2), 2L, long{kMaxHalfPoints}));
        r.Bold = font.weight() >= QFont::DemiBold;
        r.Italic = font.italic();
        r.Underline = font.underline();
        r.Strike = font.strikeOut();
        r.Protected = f.boolProperty(kProtectedTextProperty);
        if (f.foreground().style() != Qt::NoBrush) r.Foreground = f.foreground().color();
        if (f.background().style() != Qt::NoBrush) r.Background = f.background().color();
        r.Vertical = f.verticalAlignment();
        return r;
    }

    void Register(const TResolvedChar& r) {
        FontNumber(r.Family);
        if (r.Foreground.isValid()) ColorNumber(r.Foreground);
        if (r.Background.isValid()) ColorNumber(r.Background);
    }

    int FontNumber(const QString& family) {
        const auto it = std::find(FFonts.begin(), FFonts.end(), family);
        if (it != FFonts.end()) return static_cast<int>(it - FFonts.begin());
        FFonts.push_back(family);
        return static_cast<int>(FFonts.size()) - 1;
    }

    // Colour table entries count from 1; entry 0 is the automatic colour.
    int ColorNumber(const QColor& color) {
        const QRgb rgb = color.rgb();
        const auto it = std::find_if(FColors.begin(), FColors.end(), [&](const QColor& c) { return c.rgb() == rgb; });
        if (it != FColors.end()) return static_cast<int>(it - FColors.begin()) + 1;
        FColors.push_back(color);
        return static_cast<int>(FColors.size());
    }

    std::string CharControls(const TResolvedChar& r) {
        std::string s = "\\f" + std::to_string(FontNumber(r.Family)) + "\\fs" + std::to_string(r.HalfPoints);
        if (r.Bold) s += "\\b";
        if (r.Italic) s += "\\i";
        if (r.Underline) s += "\\ul";
        if (r.Strike) s += "\\strike";
        if (r.Protected) s += "\\protect";
        if (r.Foreground.isValid()) s += "\\cf" + std::to_string(ColorNumber(r.Foreground));
        if (r.Background.isValid()) s += "\\highlight" + std::to_string(ColorNumber(r.Background));
        if (r.Vertical == QTextCharFormat::AlignSuperScript) s += "\\super";
        if (r.Vertical == QTextCharFormat::AlignSubScript) s += "\\sub";
        return s;
    }

    std::string ParagraphControls(const QTextBlockFormat& f) const {
        std::string s = "\\pard";
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        if (a & Qt::AlignRight) s += "\\qr";
        else if (a & Qt::AlignHCenter) s += "\\qc";
        else if (a & Qt::AlignJustify) s += "\\qj";
        const auto length = [&](const char* word, double pixels) {
            const int twips = PixelsToTwips(pixels);
            if (twips == 0) return;
            s += '\\';
            s += word;
            s += std::to_string(twips);
        };
        length("li", f.leftMargin() + f.indent() * FDocument.indentWidth());
        length("ri", f.rightMargin());
        length("fi", f.textIndent());
        length("sb", f.topMargin());
        length("sa", f.bottomMargin());
        switch (f.lineHeightType()) {
            case QTextBlockFormat::ProportionalHeight:
                // In 240ths of a line, as far as a reader takes lengths.
                if (f.lineHeight() != 100 && std::isfinite(f.lineHeight()))
                    s += "\\sl" +
                         std::to_string(std::lround(std::clamp(f.lineHeight() * 2.4, 1.0, double{kMaxTwips}))) +
                         "\\slmult1";
                break;
            case QTextBlockFormat::MinimumHeight:
                s += "\\sl" + std::to_string(PixelsToTwips(f.lineHeight())) + "\\slmult0";
                break;
            case QTextBlockFormat::FixedHeight:
                s += "\\sl-" + std::to_string(PixelsToTwips(f.lineHeight())) + "\\slmult0";
                break;
            default: break;
        }
        for (const QTextOption::Tab& t : f.tabPositions()) {
            if (t.type == QTextOption::RightTab) s += "\\tqr";
            else if (t.type == QTextOption::CenterTab) s += "\\tqc";
            else if (t.type == QTextOption::DelimiterTab) s += "\\tqdec";
            s += "\\tx" + std::to_string(std::max(PixelsToTwips(t.position), 0));
        }
        return s;
    }

    // The frame's paragraphs in order; a table is written as rows of cells, and any other
    // frame (a table nested in a cell included) as its paragraphs.
    static void CollectBlocks(const QTextFrame& frame, std::vector<QTextBlock>& blocks) {
        for (auto it = frame.begin(); !it.atEnd(); ++it) {
            if (const QTextFrame* child = it.currentFrame()) CollectBlocks(*child, blocks);
            else if (it.currentBlock().isValid()) blocks.push_back(it.currentBlock());
        }
    }

    void WriteFrame(std::string& out, const QTextFrame& frame) {
        for (auto it = frame.begin(); !it.atEnd(); ++it) {
            if (const QTextFrame* child = it.currentFrame()) {
                if (const auto* table = qobject_cast<const QTextTable*>(child)) WriteTable(out, *table);
                else WriteFrame(out, *child);
            } else if (it.currentBlock().isValid()) {
                WriteBlock(out, it.currentBlock(), false, "\\par\n");
            }
        }
    }

    // Right edges of the columns in twips. Fixed widths are kept; a table that lays itself
    // out is marked to fit its contents, with equal shares of a page for other readers.
    std::string RowDefinition(const QTextTable& table) const {
        const QList<QTextLength> widths = table.format().columnWidthConstraints();
        const int columns = table.columns();
        bool fixed = widths.size() == columns;
        for (const QTextLength& w : widths) fixed = fixed && w.type() != QTextLength::VariableLength;
        std::string s = "\\trowd";
        if (!fixed) s += "\\trautofit1";
        int right = 0;
        for (int i = 0; i < columns; ++i) {
            int twips = kTextWidthTwips / columns;
            if (fixed) {
                const QTextLength& w = widths[i];
                twips =
                    w.type() == QTextLength::PercentageLength
                        ? static_cast<int>(std::lround(std::clamp(w.rawValue(), 0.0, 100.0) * kTextWidthTwips / 100))
                        : PixelsToTwips(w.rawValue());
            }
            right += std::max(twips, 1);
            s += "\\cellx" + std::to_string(right);
        }
        return s + "\n";
    }

    void WriteTable(std::string& out, const QTextTable& table) {
        const std::string definition = RowDefinition(table);
        for (int r = 0; r < table.rows(); ++r) {
            out += definition;
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                // A place that a merged cell covers is written as an empty cell; the text
                // is written once, in the merged cell's first place.
                std::vector<QTextBlock> blocks;
                if (cell.isValid() && cell.row() == r && cell.column() == c)
                    for (auto it = cell.begin(); !it.atEnd(); ++it) {
                        if (const QTextFrame* child = it.currentFrame()) CollectBlocks(*child, blocks);
                        else if (it.currentBlock().isValid()) blocks.push_back(it.currentBlock());
                    }
                if (blocks.empty()) {
                    out += "\\pard\\plain\\intbl\\cell\n";
                    continue;
                }
                for (size_t i = 0; i < blocks.size(); ++i)
                    WriteBlock(out, blocks[i], true, i + 1 < blocks.size() ? "\\par\n" : "\\cell\n");
            }
            out += "\\row\n";
        }
    }

    void WriteBlock(std::string& out, const QTextBlock& block, bool inTable, const char* end) {
        // The paragraph mark's own formatting stays at paragraph level; each run of
        // text gets a group that starts from plain text, so its formatting is its own
        // and ends with it.
        // In a table \intbl follows every \plain: some readers take \plain to end
        // the table's paragraph too.
        const char* table = inTable ? "\\intbl" : "";
        out += ParagraphControls(block.blockFormat());
        out += "\\plain";
        out += CharControls(Resolve(block.charFormat()));
        out += table;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            out += "{\\plain";
            out += table;
            out += CharControls(Resolve(fragment.charFormat()));
            out += ' ';
            AppendText(out, fragment.text(), false);
            out += "}";
        }
        out += end;
    }

    // Text characters written as control words or symbols; the place of a picture,
    // which is not written, is dropped.
    static bool AppendSymbol(std::string& out, char16_t c) {
        switch (c) {
            case u'\t': out += "\\tab "; return true;
            case u'\u2028':
            case u'\u2029': out += "\\line "; return true;
            case u'\u00A0': out += "\\~"; return true;
            case u'\u00AD': out += "\\-"; return true;
            case u'\u2011': out += "\\_"; return true;
            case u'\uFFFC': return true;
            default: return false;
        }
    }

    void AppendText(std::string& out, const QString& text, bool fontName) const {
        for (const QChar qc : text) {
            const char16_t c = qc.unicode();
            switch (c) {
                case u'\\': out += "\\\\"; continue;
                case u'{': out += "\\{"; continue;
                case u'}': out += "\\}"; continue;
                default: break;
            }
            // A font name is read as characters only: no control symbols in it.
            if (!fontName && AppendSymbol(out, c)) continue;
            if (fontName && c == u';') continue;  // it would end the name
            if (c < 0x20 || c == 0x7F) continue;
            if (c < 0x7F) {
                out += static_cast<char>(c);
                continue;
            }
            const int byte = EncodeChar(FCodePage, c);
            if (byte >= 0) {
                static const char hex[] = "0123456789abcdef";
                out += "\\'";
                out += hex[byte >> 4];
                out += hex[byte & 15];
            } else {
                // The space ends the control word, so no reader takes the question
                // mark (the fallback for readers without Unicode) as its delimiter.
                out += "\\u";
                out += std::to_string(static_cast<int16_t>(c));
                out += " ?";
            }
        }
    }

    const QTextDocument& FDocument;
    int FCodePage;
    std::vector<QString> FFonts;
    std::vector<QColor> FColors;
};

}  // namespace

std::string WriteRtf(const QTextDocument& document, int codePage) { return TRtfWriter(document, codePage).Write(); }

}  // namespace vcl
