// A document with every kind of formatting the rich-text writer keeps, for the tests
// that write it and read it back or hand it to other programs.
#pragma once

#include <QColor>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace brevix::test {

// Sets just family and size. Everything else stays unset, so callers add one property at a time.
inline QTextCharFormat Char(const char* family, double points) {
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(points);
    return f;
}

// One document with every kind of formatting the writer keeps.
inline void BuildSample(QTextDocument& doc) {
    QTextCursor c(&doc);
    QTextBlockFormat centered;
    centered.setAlignment(Qt::AlignHCenter);
    centered.setTopMargin(8);
    // The reader takes 15 twips for a pixel (\cellx1500 is a width of 100), so this is nearly 200
    // twips. Read back as 13.333, it still describes as 13.33.
    centered.setBottomMargin(13.33);
    centered.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    // A new document already has one empty paragraph. It is formatted in place, since insertBlock
    // would leave it empty above the title.
    c.setBlockFormat(centered);
    c.insertText("Title ", Char("DejaVu Serif", 18));
    QTextCharFormat bold = Char("DejaVu Serif", 18);
    bold.setFontWeight(QFont::Bold);
    c.insertText("bold", bold);

    QTextBlockFormat indented;
    indented.setLeftMargin(48);
    indented.setRightMargin(24);
    // A negative indent makes a hanging first line: it starts at 48 - 24 = 24, the other lines at
    // 48.
    indented.setTextIndent(-24);
    indented.setLineHeight(20, QTextBlockFormat::MinimumHeight);
    // One stop of each of three kinds; they describe as "tab0@96 tab2@200 tab1@384".
    indented.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(200, QTextOption::CenterTab),
                              QTextOption::Tab(384, QTextOption::RightTab)});
    c.insertBlock(indented);
    // f is reused for the runs that follow. Each property is switched off before the next is set,
    // so a run shows one kind of formatting and a lost one can be told apart.
    QTextCharFormat f = Char("DejaVu Sans", 10);
    // U+2028 breaks the line without ending the paragraph, so this stays one block.
    c.insertText(" leading space\tand tab\u2028new line; ", f);
    f.setFontItalic(true);
    c.insertText("italic", f);
    f.setFontItalic(false);
    f.setFontUnderline(true);
    c.insertText("under", f);
    f.setFontUnderline(false);
    f.setFontStrikeOut(true);
    c.insertText("strike", f);
    f.setFontStrikeOut(false);
    f.setForeground(QColor(200, 0, 10));
    f.setBackground(QColor(255, 255, 0));
    c.insertText("colours", f);
    // The brushes are cleared, not set to another colour, because any brush left in the format
    // would show as a colour in the description.
    f.clearForeground();
    f.clearBackground();
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText("up", f);
    f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText("down", f);

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLineHeight(16, QTextBlockFormat::FixedHeight);
    c.insertBlock(right);
    // Braces and the backslash are rich-text syntax and must come back as text. The no-break
    // space, soft hyphen and no-break hyphen have control symbols of their own.
    c.insertText("{braces} \\ back\u00A0slash\u00AD\u2011 ", Char("DejaVu Sans", 11.5));
    // No single Windows code page holds all these scripts, and the emoji lies beyond U+FFFF, so it
    // takes a surrogate pair.
    c.insertText("Grüße, Привет, Příliš, Ελλάδα, € — 😀 가", Char("DejaVu Sans Mono", 9));

    // The default format is passed explicitly, since insertBlock without one would carry over the
    // right alignment and fixed line height.
    c.insertBlock(QTextBlockFormat());  // an empty paragraph
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    c.insertBlock(justified);
    c.insertText("last", Char("DejaVu Sans", 12));
}

// A document with two tables: one of fixed column widths between paragraphs, with a
// cell of two paragraphs, formatted text and an empty cell; one laid out by its
// contents that ends the document.
inline void BuildTableSample(QTextDocument& doc) {
    QTextCursor c(&doc);
    c.insertText("Before", Char("DejaVu Sans", 10));
    QTextTableFormat fixed;
    // Describes as "w1=100 w1=60 w1=140.4".
    fixed.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                     QTextLength(QTextLength::FixedLength, 60),
                                     QTextLength(QTextLength::FixedLength, 140.4)});
    QTextTable* table = c.insertTable(2, 3, fixed);
    table->cellAt(0, 0).firstCursorPosition().insertText("Leg", Char("DejaVu Sans", 10));
    QTextCursor cell = table->cellAt(0, 1).firstCursorPosition();
    QTextCharFormat bold = Char("DejaVu Serif", 15);
    bold.setFontWeight(QFont::Bold);
    cell.insertText("km", bold);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    // Starts a second paragraph inside the cell. Just this one is right-aligned, and both describe
    // with the prefix "0,1".
    cell.insertBlock(right);
    cell.insertText("4.5", Char("DejaVu Sans", 9));
    table->cellAt(1, 2).firstCursorPosition().insertText("Grüße {x}", Char("DejaVu Sans Mono", 11));
    // insertTable left c inside the first cell. One past the table's last position is the
    // paragraph that Qt keeps after a table, so "Between" lands there.
    c.setPosition(table->lastPosition() + 1);
    c.insertText("Between", Char("DejaVu Sans", 12));
    c.insertBlock();
    // Without a format there are no width constraints, so the description gives the size alone.
    QTextTable* fitted = c.insertTable(1, 2);
    fitted->cellAt(0, 0).firstCursorPosition().insertText("left", Char("DejaVu Sans", 10));
    fitted->cellAt(0, 1).firstCursorPosition().insertText("right", Char("DejaVu Sans", 10));
}

}  // namespace brevix::test
