// A document with every kind of formatting the rich-text writer keeps, for the tests
// that write it and read it back or hand it to other programs.
#pragma once

#include <QColor>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace brevix::test {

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
    centered.setBottomMargin(13.33);
    centered.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(centered);
    c.insertText("Title ", Char("DejaVu Serif", 18));
    QTextCharFormat bold = Char("DejaVu Serif", 18);
    bold.setFontWeight(QFont::Bold);
    c.insertText("bold", bold);

    QTextBlockFormat indented;
    indented.setLeftMargin(48);
    indented.setRightMargin(24);
    indented.setTextIndent(-24);
    indented.setLineHeight(20, QTextBlockFormat::MinimumHeight);
    indented.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(200, QTextOption::CenterTab),
                              QTextOption::Tab(384, QTextOption::RightTab)});
    c.insertBlock(indented);
    QTextCharFormat f = Char("DejaVu Sans", 10);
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
    c.insertText("{braces} \\ back\u00A0slash\u00AD\u2011 ", Char("DejaVu Sans", 11.5));
    c.insertText("Grüße, Привет, Příliš, Ελλάδα, € — 😀 가", Char("DejaVu Sans Mono", 9));

    c.insertBlock(QTextBlockFormat());  // an empty paragraph
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    c.insertBlock(justified);
    c.insertText("last", Char("DejaVu Sans", 12));
}

}  // namespace brevix::test
