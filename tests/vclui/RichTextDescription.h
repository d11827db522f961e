// Describes a text document as one line per paragraph, with the formatting that shows:
// paragraph settings in brackets, then each run of equally formatted text in braces. A
// table is a line of its own (size and column widths) before its first cell's paragraph,
// and each paragraph in a cell starts with the cell's row and column.
// Two documents that look the same describe the same.
#pragma once

#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextTable>

#include <cmath>
#include <string>

namespace brevix::test {

// Rounds to hundredths so that tiny differences from unit conversion do not make two documents
// differ. to_string writes six decimals, and the zeros and a bare point are cut from its end:
// 13.3333 gives "13.33", 12 goes from "12.000000" over "12." to "12". The point stops the cut, so
// 100 keeps its zeros.
inline std::string Number(double v) {
    const double r = std::round(v * 100) / 100;
    std::string s = std::to_string(r);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// What the format leaves unset is filled in from the document's default font, so text that
// inherits a font describes the same as text that names it.
inline std::string DescribeChar(const QTextDocument& doc, const QTextCharFormat& f) {
    const QFont font = f.font().resolve(doc.defaultFont());
    std::string s = font.family().toStdString() + " " + Number(font.pointSizeF());
    // Any weight from DemiBold up counts as bold, so DemiBold and Bold describe the same.
    if (font.weight() >= QFont::DemiBold) s += " b";
    if (font.italic()) s += " i";
    if (font.underline()) s += " u";
    if (font.strikeOut()) s += " s";
    // NoBrush means that no colour was set. A colour set explicitly is written even when it is the
    // usual text colour.
    if (f.foreground().style() != Qt::NoBrush) s += " fg" + f.foreground().color().name().toStdString();
    if (f.background().style() != Qt::NoBrush) s += " bg" + f.background().color().name().toStdString();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) s += " sup";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) s += " sub";
    return s;
}

inline std::string DescribeBlock(const QTextBlockFormat& f) {
    std::string s;
    // The mask drops the vertical flags. With none of the three tested flags left, the paragraph
    // counts as left-aligned.
    const auto a = f.alignment() & Qt::AlignHorizontal_Mask;
    s += (a & Qt::AlignRight)     ? "right"
         : (a & Qt::AlignHCenter) ? "center"
         : (a & Qt::AlignJustify) ? "justify"
                                  : "left";
    // Zero is the default and is left out, so an unset margin and one set to 0 describe the same.
    const auto length = [&](const char* name, double v) {
        if (v != 0) s += std::string(" ") + name + "=" + Number(v);
    };
    length("left", f.leftMargin());
    length("right", f.rightMargin());
    length("first", f.textIndent());
    length("before", f.topMargin());
    length("after", f.bottomMargin());
    // The number after "line" is Qt's height type, which gives the value its unit: "line1=115" is
    // proportional, 115 percent.
    if (f.lineHeightType() != QTextBlockFormat::SingleHeight)
        s += " line" + std::to_string(f.lineHeightType()) + "=" + Number(f.lineHeight());
    for (const auto& t : f.tabPositions()) s += " tab" + std::to_string(t.type) + "@" + Number(t.position);
    return s;
}

inline std::string Describe(const QTextDocument& doc) {
    std::string out;
    // Qt keeps the paragraphs of table cells in the same block list, so this walk also meets them,
    // row by row.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (const QTextTable* table = QTextCursor(b).currentTable()) {
            // True just for the first paragraph of the first cell, so the table's line is written
            // once.
            if (b.position() == table->firstPosition()) {
                out += "table " + std::to_string(table->rows()) + "x" + std::to_string(table->columns());
                for (const QTextLength& w : table->format().columnWidthConstraints())
                    out += " w" + std::to_string(w.type()) + "=" + Number(w.rawValue());
                out += "\n";
            }
            const QTextTableCell cell = table->cellAt(b.position());
            out += std::to_string(cell.row()) + "," + std::to_string(cell.column()) + " ";
        }
        out += '[';
        out += DescribeBlock(b.blockFormat());
        out += ']';
        std::string last, text;
        // Writes the run gathered so far under its description. Before the first fragment the text
        // is empty and nothing is written.
        const auto flush = [&] {
            if (!text.empty()) out.append("{").append(last).append("|").append(text).append("}");
            text.clear();
        };
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const std::string d = DescribeChar(doc, it.fragment().charFormat());
            // Qt may split text into fragments whose formats differ in ways that do not show.
            // Those with equal descriptions join into one run. The flush must come before last
            // changes, or the run would get its successor's description.
            if (d != last) flush();
            last = d;
            text += it.fragment().text().toStdString();
        }
        // The loop writes a run when the next one starts, so the last run is still waiting here.
        flush();
        out += "\n";
    }
    return out;
}

}  // namespace brevix::test
