// The rich-text reader: documents as a Windows rich edit saves them, code pages and
// Unicode, destinations that hold no text, and damaged or hostile input.
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>

#include "vclui/Controls.h"
#include "vclui/RtfReader.h"
#include "vclui/RichTextDescription.h"
#include "vclui/RichTextFiles.h"

using brevix::test::Describe;
using brevix::test::ReadFixture;

namespace {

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
