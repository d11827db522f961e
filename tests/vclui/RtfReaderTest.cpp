// The rich-text reader: documents as a Windows rich edit saves them, code pages and
// Unicode, destinations that hold no text, and damaged or hostile input.
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>

#include "vclui/Controls.h"
#include "vclui/RtfReader_p.h"
#include "vclui/RichTextDescription.h"
#include "vclui/RichTextFiles.h"

using brevix::test::Describe;
using brevix::test::ReadFixture;

namespace {

std::string Repeat(const std::string& part, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += part;
    return s;
}

QString Text(std::string_view rtf) {
    QTextDocument doc;
    vcl::ReadRtf(rtf, doc);
    // The raw text keeps no-break spaces and line separators as they are.
    return doc.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

TEST(RtfReader, LoadsADocumentInTheFormARichEditSaves) {
    QTextDocument doc;
    vcl::ReadRtf(ReadFixture("richedit-1252.rtf"), doc);
    EXPECT_EQ(Describe(doc),
              "[left after=13.33 line1=115]{Arial 11|Grüße aus Köln: }{Arial 11 b|fett}{Arial 11|, }"
              "{Arial 11 i|kursiv}{Arial 11|, }{Arial 11 u|unterstrichen}{Arial 11|, }{Arial 11 s|durch}"
              "{Arial 11|, }{Arial 11 fg#ff0000|rot}{Arial 11|, }{Arial 11 fg#0000ff bg#ffff00|blau auf gelb}"
              "{Arial 11|, x}{Arial 11 sup|2}{Arial 11| und H}{Arial 11 sub|2}{Arial 11|O.}\n"
              "[center]{Times New Roman 16|Mitte {geschweift} \\ Schrägstrich}\n"
              "[left left=48 right=24 first=-24 before=8 after=8 tab0@96 tab1@384]"
              "{Arial 10|Links\tMitte\tRechts\xE2\x80\xA8zweite Zeile}\n"
              "[justify]{Arial CE 10|Příliš €uro}\n"
              "[left]\n");
}

// Text a reader must see through: code pages, Unicode with its fallbacks, escapes,
// and groups that are not text.
TEST(RtfReader, ReadsTheTextOfEachConstruct) {
    const struct {
        const char* rtf;
        const char* text;
    } cases[] = {
        // Code pages: the document's, a font's charset over it, 1252 when none is named.
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", "Привет"},
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset204 X;}{\f1\fcharset161 Y;}}\f0\'e4\f1\'e4})", "дδ"},
        {R"({\rtf1\ansi \'e9t\'e9})", "été"},
        {R"({\rtf1\ansi\ansicpg1250 \'8a\'9a})", "Šš"},
        {"{\\rtf1\\ansi caf\xE9}", "café"},  // a raw 8-bit byte is read like \'e9
        // Unicode: the fallback after \uN is skipped as \ucN says, negative values wrap.
        {R"({\rtf1\ansi\uc1\u8364?\u-3972?})", "€\uF07C"},
        {R"({\rtf1\ansi\uc2\u1078\'e6\'e6x})", "жx"},
        {R"({\rtf1\ansi\uc0\u1078 x})", "жx"},
        {R"({\rtf1\ansi{\uc3\u1078}abc})", "жabc"},  // the fallback count ends with its group
        {R"({\rtf1\ansi\u-10179?\u-8704?})", "😀"},
        {R"({\rtf1\ansi\u-10179?x})", "\uFFFDx"},        // a surrogate left alone
        {R"({\rtf1\ansi\u-560?\u65532?\u1?ok})", "ok"},  // characters the document keeps for itself
        // A double-byte code page without a table: one replacement for each pair.
        {R"({\rtf1\ansi{\fonttbl{\f0\fcharset128 MS Mincho;}}\f0 a\'82\'a0b})", "a\uFFFDb"},
        // Escapes and the characters control words stand for.
        {R"({\rtf1 \{\}\\\~\-\_\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
         "{}\\\u00A0\u00AD\u2011—–•‘’“”"},
        {"{\\rtf1 a\\\r\nb\\line c\\tab d\te}", "a\nb\u2028c\td\te"},
        // Destinations that hold no text.
        {R"({\rtf1 a{\*\unknown x{y}}{\info{\title t}}{\stylesheet{\s1 Heading;}}b})", "ab"},
        {R"({\rtf1 a{\pict\pngblip 89504e47}{\object{\objdata 0102}}{\header h}{\footer f}b})", "ab"},
        {"{\\rtf1 a{\\pict\\bin6 }}{{\\}}b}", "ab"},  // binary bytes may look like braces
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {R"({\rtf1 {\upr{ansi}{\*\ud{uni}}}})", "uni"},
        // Damage: missing braces, stray ones, cut-off escapes; text after the end.
        {R"({\rtf1 open {\b group)", "open group"},
        {R"({\rtf1 a}}b)", "a"},
        {R"({\rtf1 a\'4)", "a4"},
        {R"({\rtf1 a\u)", "a"},
        {R"({\rtf1 a\)", "a"},
        {"}}{\\rtf1 x", "x"},
        {R"({\rtf1 \fs99999999999999999999 \f-99999999999 big\uc999999999\u1?x})", "big"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(c.rtf).toStdString(), c.text) << c.rtf;
}

TEST(RtfReader, ParagraphMarksEndParagraphs) {
    const struct {
        const char* rtf;
        const char* text;
        int blocks;
    } cases[] = {
        {R"({\rtf1 one\par})", "one", 1},
        {R"({\rtf1 one\par two})", "one\ntwo", 2},
        {R"({\rtf1 one\par\par})", "one\n", 2},
        {R"({\rtf1 })", "", 1},
        {R"({\rtf1 \par})", "", 1},
        {"{\\rtf1 a\\sect b\\page c\\row}", "a\nb\nc", 3},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        vcl::ReadRtf(c.rtf, doc);
        EXPECT_EQ(doc.toPlainText().toStdString(), c.text) << c.rtf;
        EXPECT_EQ(doc.blockCount(), c.blocks) << c.rtf;
    }
}

// Rows of cells become a table whose columns take the first row's \cellx edges; damage
// and hostile definitions still give a rectangular table or plain text.
TEST(RtfReader, TablesKeepRowsCellsAndColumnWidths) {
    const struct {
        const char* rtf;
        const char* description;
    } cases[] = {
        {R"({\rtf1{\fonttbl\f0 Sans;}\fs20 before\par)"
         R"(\trowd\cellx1500\cellx4500\pard\intbl a\cell\pard\intbl b1\par b2\cell\row)"
         R"(\trowd\cellx1500\cellx4500\pard\intbl\cell\pard\intbl d\cell\row\pard after\par})",
         "[left]{Sans 10|before}\n"
         "table 2x2 w1=100 w1=200\n"
         "0,0 [left]{Sans 10|a}\n0,1 [left]{Sans 10|b1}\n0,1 [left]{Sans 10|b2}\n"
         "1,0 [left]\n1,1 [left]{Sans 10|d}\n"
         "[left]{Sans 10|after}\n"},
        // A table that starts the document follows an empty paragraph, as every table does
        // in the editor. Fitted to the contents: no fixed widths. A row with more cells widens the table.
        {R"({\rtf1{\fonttbl\f0 Sans;}\trowd\trautofit1\cellx900\intbl x\cell\row\intbl y\cell z\cell\row})",
         "[left]\ntable 2x2\n0,0 [left]{Sans 12|x}\n0,1 [left]\n1,0 [left]{Sans 12|y}\n1,1 [left]{Sans 12|z}\n[left]\n"},
        // Edges that do not grow, fewer edges than cells: widths are left to the layout.
        {R"({\rtf1{\fonttbl\f0 Sans;}\trowd\cellx900\cellx900\intbl p\cell q\cell\row})",
         "[left]\ntable 1x2\n0,0 [left]{Sans 12|p}\n0,1 [left]{Sans 12|q}\n[left]\n"},
        // Text after the last cell, a row that never ends: cells all the same.
        {R"({\rtf1{\fonttbl\f0 Sans;}\intbl r\cell s\row\pard\intbl t})",
         "[left]\ntable 2x2\n0,0 [left]{Sans 12|r}\n0,1 [left]{Sans 12|s}\n1,0 [left]{Sans 12|t}\n1,1 [left]\n[left]\n"},
        // Outside a table a cell's end is a tab and a row's end a paragraph's.
        {R"({\rtf1{\fonttbl\f0 Sans;}u\cell v\row w})", "[left]{Sans 12|u\tv}\n[left]{Sans 12|w}\n"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        vcl::ReadRtf(c.rtf, doc);
        EXPECT_EQ(Describe(doc), c.description) << c.rtf;
    }

    // Past 64 cells a row's cells share its last column; edges past 64 are not kept.
    std::string wide = "{\\rtf1\\trowd";
    for (int i = 1; i <= 5000; ++i) wide += "\\cellx" + std::to_string(i * 10);
    wide += "\\intbl ";
    for (int i = 0; i < 5000; ++i) wide += "c\\cell ";
    wide += "\\row}";
    QTextDocument doc;
    vcl::ReadRtf(wide, doc);
    ASSERT_EQ(doc.rootFrame()->childFrames().size(), 1);
    const auto* table = qobject_cast<QTextTable*>(doc.rootFrame()->childFrames().front());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 64);
    EXPECT_EQ(table->format().columnWidthConstraints().size(), 64);
    EXPECT_EQ(table->cellAt(0, 63).firstCursorPosition().block().text().size(), 1);
}

TEST(RtfReader, FormattingFollowsGroupsPlainAndPard) {
    QTextDocument doc;
    vcl::ReadRtf(R"({\rtf1{\fonttbl\f0 Sans;\f1 Serif;}\fs20\b a{\i\f1 b}c\plain d\par\qr\li300 e\par\pard f})", doc);
    EXPECT_EQ(Describe(doc),
              "[left]{Sans 10 b|a}{Serif 10 b i|b}{Sans 10 b|c}{Sans 12|d}\n"
              "[right left=20]{Sans 12|e}\n"
              "[left]{Sans 12|f}\n");
}

TEST(RtfReader, HostileInputRaisesOutOfResourcesAndLeavesTheDocument) {
    const struct {
        std::string rtf;
        vcl::TRtfLimits limits;
        const char* message;
    } cases[] = {
        {std::string(2000, '{'), {}, "The rich text is nested more than 512 groups deep"},
        {"{\\rtf1 " + std::string(100, 'x') + "}", {512, 99, 10}, "The rich text holds more than 99 characters"},
        {"{\\rtf1 \\par\\par\\par\\par}", {512, 99, 3}, "The rich text holds more than 3 paragraphs"},
        // One wide row, then many short ones: the table is as wide as its widest row.
        {"{\\rtf1\\intbl" + Repeat("\\cell", 64) + "\\row" + Repeat("\\intbl x\\cell\\row", 20),
         {512, 1 << 20, 1 << 20, 1000},
         "The rich text's tables hold more than 1000 cells"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        doc.setPlainText("kept");
        try {
            vcl::ReadRtf(c.rtf, doc, c.limits);
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const vcl::EOutOfResources& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(doc.toPlainText(), "kept");
    }
}

TEST(RtfReader, KnowsRichTextByItsStart) {
    EXPECT_TRUE(vcl::IsRichText("{\\rtf1\\ansi}"));
    EXPECT_TRUE(vcl::IsRichText("{\\rtf"));
    EXPECT_FALSE(vcl::IsRichText(" {\\rtf1}"));
    EXPECT_FALSE(vcl::IsRichText("{\\rt"));
    EXPECT_FALSE(vcl::IsRichText("plain {\\rtf1}"));
}

}  // namespace
