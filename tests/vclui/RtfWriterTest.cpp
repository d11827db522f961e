// The rich-text writer: 7-bit output in the chosen code page, and documents that come
// back from the reader with their text and formatting.
#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>

#include "vclui/RichTextDescription.h"
#include "vclui/RichTextFiles.h"
#include "vclui/RichTextSample.h"
#include "vclui/RtfReader_p.h"
#include "vclui/RtfWriter_p.h"

using brevix::test::BuildSample;
using brevix::test::BuildTableSample;
using brevix::test::Char;
using brevix::test::Describe;
using brevix::test::ReadFixture;

namespace {

// Each code page gets its own round trip from the same original. The copy is compared through
// Describe, so the test holds only for what that description shows.
TEST(RtfWriter, DocumentsComeBackWithTextAndFormattingInEveryCodePage) {
    QTextDocument original;
    BuildSample(original);
    for (int codePage : {1252, 1250, 1251, 1253, 65001}) {
        const std::string rtf = vcl::WriteRtf(original, codePage);
        // The unsigned type matters: where char is signed, a byte such as 0xE9 would be negative
        // and pass this check.
        for (const unsigned char b : rtf) ASSERT_LT(b, 0x80) << "code page " << codePage;
        // For UTF-8 (65001) the header is expected to name 1252 instead. The backslash searched
        // for after the number makes sure that the whole number matched.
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
        {1252, u"é€", "\\'e9\\'80"},  {1252, u"ж", "\\u1078 ?"},
        {1252, u"가", "\\u-21504 ?"}, {1251, u"ж", "\\'e6"},
        {1250, u"ř", "\\'f8"},        {1252, u"😀", "\\u-10179 ?\\u-8704 ?"},
        {1252, u"\uFFFF", "\\u-1 ?"}, {1252, u"a{b}\\", "a\\{b\\}\\\\"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        doc.setPlainText(QString::fromUtf16(c.text));
        const std::string rtf = vcl::WriteRtf(doc, c.codePage);
        // The space before and the brace after pin down the whole run, so extra or missing
        // characters at either end fail too.
        EXPECT_NE(rtf.find(std::string(" ") + c.written + "}"), std::string::npos) << c.written << "\n" << rtf;
    }
}

TEST(RtfWriter, ARichEditDocumentReadAndWrittenAgainIsUnchanged) {
    QTextDocument first;
    vcl::ReadRtf(ReadFixture("richedit-1252.rtf"), first);
    QTextDocument second;
    vcl::ReadRtf(vcl::WriteRtf(first), second);
    EXPECT_EQ(Describe(second), Describe(first));
    // Equal descriptions alone would also pass if the first reading had lost the text; the block
    // count rules that out.
    EXPECT_EQ(second.blockCount(), 5);
}

TEST(RtfWriter, TablesComeBackWithRowsCellsAndColumnWidths) {
    QTextDocument original;
    BuildTableSample(original);
    const std::string description = Describe(original);
    // These checks stop the test early if the sample lacks the widths that the numbers below rest
    // on.
    ASSERT_NE(description.find("table 2x3 w1=100 w1=60 w1=140.4\n"), std::string::npos) << description;
    ASSERT_NE(description.find("table 1x2\n"), std::string::npos) << description;
    const std::string rtf = vcl::WriteRtf(original);
    // \cellx gives a column's right edge in twips, 15 to a pixel at 96 to the inch: 100, 60 and
    // 140.4 become 1500, 900 and 2106, which add up to 1500, 2400 and 4506.
    EXPECT_NE(rtf.find("\\trowd\\cellx1500\\cellx2400\\cellx4506\n"), std::string::npos) << rtf;
    // Without set widths, two equal columns share 9360 twips, so the edges fall at 4680 and 9360.
    EXPECT_NE(rtf.find("\\trowd\\trautofit1\\cellx4680\\cellx9360\n"), std::string::npos) << rtf;
    QTextDocument copy;
    vcl::ReadRtf(rtf, copy);
    EXPECT_EQ(Describe(copy), description) << rtf;
    // Written again, the copy gives the same rich text.
    EXPECT_EQ(vcl::WriteRtf(copy), rtf);
}

// \fs counts half points, so pixels are multiplied by 72/96 and then by 2: 20 pixels are 15
// points, written as \fs30.
TEST(RtfWriter, TextInAFontSizedInPixelsKeepsItsSize) {
    // A rich edit's default font is the control's, sized in pixels (96 to the inch).
    for (const auto& [pixels, halfPoints] :
         {std::pair{20, "\\fs30"}, std::pair{16, "\\fs24"}, std::pair{12, "\\fs18"}}) {
        QTextDocument doc;
        QFont font("Sans");
        font.setPixelSize(pixels);
        // The size is set only on the document's default font; the inserted text carries no size
        // of its own, so the writer has to fall back on this one.
        doc.setDefaultFont(font);
        QTextCursor(&doc).insertText("sized");
        const std::string rtf = vcl::WriteRtf(doc);
        EXPECT_NE(rtf.find(std::string(halfPoints) + " sized"), std::string::npos) << pixels << "\n" << rtf;
    }
}

TEST(RtfWriter, FontNamesAreWrittenSoTheyReadBack) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("x", Char("Odd; {Name} Ünï", 12));
    QTextDocument copy;
    vcl::ReadRtf(vcl::WriteRtf(doc), copy);
    // A semicolon ends a name in the RTF font table, so it is expected to be dropped, while braces
    // and accented letters must survive.
    EXPECT_EQ(Describe(copy), "[left]{Odd {Name} Ünï 12|x}\n");
}

}  // namespace
