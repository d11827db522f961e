// The rich-text writer: 7-bit output in the chosen code page, and documents that come
// back from the reader with their text and formatting.
#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "vclui/RichTextDescription.h"
#include "vclui/RtfReader.h"
#include "vclui/RtfWriter.h"

using brevix::test::Describe;

namespace {

std::string ReadFixture(const std::string& name) {
    std::ifstream in(std::string(BREVIX_TEST_DATA_DIR) + "/richtext/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

QTextCharFormat Char(const char* family, double points) {
    QTextCharFormat f;
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(points);
    return f;
}

// One document with every kind of formatting the writer keeps.
void BuildSample(QTextDocument& doc) {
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
    indented.setTabPositions({QTextOption::Tab(96, QTextOption::LeftTab), QTextOption::Tab(384, QTextOption::RightTab),
                              QTextOption::Tab(200, QTextOption::CenterTab)});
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
    c.insertText("Grüße, Привет, Příliš, Ελλάδα, € — 😀 日本", Char("DejaVu Sans Mono", 9));

    c.insertBlock(QTextBlockFormat());  // an empty paragraph
    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    c.insertBlock(justified);
    c.insertText("last", Char("DejaVu Sans", 12));
}

TEST(RtfWriter, DocumentsComeBackWithTextAndFormattingInEveryCodePage) {
    QTextDocument original;
    BuildSample(original);
    for (int codePage : {1252, 1250, 1251, 1253, 65001}) {
        const std::string rtf = vcl::WriteRtf(original, codePage);
        for (const unsigned char b : rtf) ASSERT_LT(b, 0x80) << "code page " << codePage;
        const int named = codePage == 65001 ? 1252 : codePage;
        EXPECT_NE(rtf.find("\\ansicpg" + std::to_string(named) + "\\"), std::string::npos) << codePage;
        QTextDocument copy;
        vcl::ReadRtf(rtf, copy);
        EXPECT_EQ(Describe(copy), Describe(original)) << "code page " << codePage << "\n" << rtf;
    }
}

// Characters of the code page are written as bytes of it, all others as \uN.
TEST(RtfWriter, WritesCharactersAsCodePageBytesOrUnicode) {
    const struct {
        int codePage;
        const char16_t* text;
        const char* written;
    } cases[] = {
        {1252, u"é€", "\\'e9\\'80"},
        {1252, u"ж", "\\u1078?"},
        {1251, u"ж", "\\'e6"},
        {1250, u"ř", "\\'f8"},
        {1252, u"😀", "\\u-10179?\\u-8704?"},
        {1252, u"\uFFFF", "\\u-1?"},
        {1252, u"a{b}\\", "a\\{b\\}\\\\"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        doc.setPlainText(QString::fromUtf16(c.text));
        const std::string rtf = vcl::WriteRtf(doc, c.codePage);
        EXPECT_NE(rtf.find(std::string(" ") + c.written + "}"), std::string::npos) << c.written << "\n" << rtf;
    }
}

TEST(RtfWriter, ARichEditDocumentReadAndWrittenAgainIsUnchanged) {
    QTextDocument first;
    vcl::ReadRtf(ReadFixture("richedit-1252.rtf"), first);
    QTextDocument second;
    vcl::ReadRtf(vcl::WriteRtf(first), second);
    EXPECT_EQ(Describe(second), Describe(first));
    EXPECT_EQ(second.blockCount(), 5);
}

TEST(RtfWriter, FontNamesAreWrittenSoTheyReadBack) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("x", Char("Odd; {Name} Ünï", 12));
    QTextDocument copy;
    vcl::ReadRtf(vcl::WriteRtf(doc), copy);
    EXPECT_EQ(Describe(copy), "[left]{Odd {Name} Ünï 12|x}\n");
}

}  // namespace
