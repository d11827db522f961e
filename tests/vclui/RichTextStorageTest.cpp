// A rich-text editor's document as stored bytes: rich or plain text, code pages, line
// breaks, and text that a code page cannot store.
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>

#include "vcl/Exceptions.h"
#include "vclui/RichTextDescription.h"
#include "vclui/RichTextStorage_p.h"

using brevix::test::Describe;

namespace {

// Raw text is used because toPlainText would turn no-break spaces into plain ones. Two paragraphs
// read as "bold|next".
QString Paragraphs(const QTextDocument& doc) { return doc.toRawText().replace(QChar::ParagraphSeparator, u'|'); }

// Even in rich mode, bytes that do not start with the rich-text signature load as plain text: one
// leading space is enough. CR, LF and CRLF each end a paragraph, and a final break adds no empty
// one, so "a\rb\nc\r\n\r\n" gives four paragraphs, the last empty. The bytes EF B7 90 are U+FDD0,
// which Qt uses inside a document to mark a frame, so it must not get in as text.
TEST(RichTextStorage, LoadsRichOrPlainTextAsTheModeSays) {
    const struct {
        std::string bytes;
        bool plainText;
        int codePage;
        const char* paragraphs;
    } cases[] = {
        {"{\\rtf1 {\\b bold}\\par next\\par}", false, 1252, "bold|next"},
        {"{\\rtf1 {\\b bold}\\par next\\par}", true, 1252, "{\\rtf1 {\\b bold}\\par next\\par}"},
        {"Gr\xFC\xDF"
         "e\r\nzwei\r\n",
         false, 1252, "Grüße|zwei"},
        {"\xCF\xF0\xE8\xE2\xE5\xF2", true, 1251, "Привет"},
        {"Gr\xC3\xBC\xC3\x9F"
         "e\xEF\xB7\x90",
         true, 65001, "Grüße"},
        {"a\rb\nc\r\n\r\n", true, 1252, "a|b|c|"},
        {" {\\rtf1 x}", false, 1252, " {\\rtf1 x}"},
        {"", false, 1252, ""},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        vcl::LoadDocumentText(doc, c.bytes, c.plainText, c.codePage);
        EXPECT_EQ(Paragraphs(doc).toStdString(), c.paragraphs) << c.bytes;
    }
}

TEST(RichTextStorage, UnchangedPlainTextSavesTheSameBytes) {
    // The literals are split after \xDF because a hex escape would take the following "e" as
    // another digit.
    const struct {
        std::string bytes;
        int codePage;
    } cases[] = {
        {"Gr\xFC\xDF"
         "e\r\n\r\nzwei\r\n",
         1252},
        {"a\x81\x8D\x8F\x90\x9Dz\r\n", 1252},  // bytes 1252 leaves undefined
        {"\xCF\xF0\xE8\xE2\xE5\xF2\r\n", 1251},
        {"\xE2\x82\xAC \xF0\x9F\x98\x80\r\n", 65001},
        {"caf\xE9 \xC3( \xE2\x82\r\n", 65001},  // bytes that are not UTF-8, kept as they are
        {"no-break\xA0space\r\n", 1252},
        {"", 1252},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        vcl::LoadDocumentText(doc, c.bytes, true, c.codePage);
        // The empty case must give no bytes, although an empty document still has one paragraph.
        EXPECT_EQ(vcl::SaveDocumentText(doc, true, c.codePage), c.bytes);
    }
}

// \fs counts half points, so \fs30 is 15 points. Comparing the copy with a fixed description, not
// with doc, also catches formatting lost in the first load.
TEST(RichTextStorage, RichTextSavesAndLoadsWithItsFormatting) {
    QTextDocument doc;
    vcl::LoadDocumentText(doc, "{\\rtf1{\\fonttbl\\f0 Sans;}\\qc{\\b\\fs30 big}\\par}", false);
    QTextDocument copy;
    vcl::LoadDocumentText(copy, vcl::SaveDocumentText(doc, false), false);
    EXPECT_EQ(Describe(copy), "[center]{Sans 15 b|big}\n");
}

TEST(RichTextStorage, PlainTextACodePageCannotStoreIsRefused) {
    QTextDocument doc;
    doc.setPlainText(QString::fromUtf8("Grüße, Привет"));
    try {
        vcl::SaveDocumentText(doc, true, 1252);
        ADD_FAILURE() << "no exception";
    } catch (const vcl::EConvertError& e) {
        // ü and ß exist in 1252, so the first character refused is П, U+041F.
        EXPECT_EQ(e.Message(), "The text holds a character that code page 1252 cannot store: U+041F");
    }
    // The text was set without a line break, yet saving ends its last paragraph with one.
    EXPECT_EQ(vcl::SaveDocumentText(doc, true, 65001), "Grüße, Привет\r\n");
    EXPECT_EQ(vcl::SaveDocumentText(doc, false, 1252).find("\\u1055 ?") != std::string::npos, true);
}

}  // namespace
