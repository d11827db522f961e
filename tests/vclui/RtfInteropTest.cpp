// Rich text between us and independent programs: documents that pandoc and LibreOffice
// wrote load with their text and formatting, and both programs read what we write.
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "vclui/RichTextDescription.h"
#include "vclui/RichTextFiles.h"
#include "vclui/RichTextSample.h"
#include "vclui/RtfReader_p.h"
#include "vclui/RtfWriter_p.h"

using namespace brevix::test;

namespace {

// The fixtures were written by pandoc 2.17 (from pandoc-sample.md) and LibreOffice 7.4
// (from libreoffice-sample.html); the descriptions say what their sources say.
TEST(RtfInterop, DocumentsOfOtherWritersLoadWithTextAndFormatting) {
    const struct {
        const char* file;
        const char* description;
    } cases[] = {
        {"pandoc-sample.rtf",
         "[left after=12]{Helvetica 12|Plain text with }{Helvetica 12 b|bold}{Helvetica 12|, }{Helvetica 12 i|italic}"
         "{Helvetica 12|, }{Helvetica 12 s|struck}{Helvetica 12| and }{Courier 12|code}{Helvetica 12|.}\n"
         "[left after=12]{Helvetica 12|Non-ASCII: Grüße, Привет, Ελλάδα, € and 😀.}\n"
         "[left after=12]{Helvetica 12|Second paragraph with a }{Helvetica 12 u|link}"
         "{Helvetica 12| and braces {like this} and a backslash \\.}\n"},
        {"libreoffice-sample.rtf",
         "[left after=9.33 line1=115]{DejaVu Sans 11|Plain }{DejaVu Sans 11 b|bold}{DejaVu Sans 11| }"
         "{DejaVu Sans 11 i|italic}{DejaVu Sans 11| }{DejaVu Sans 11 u|under}{DejaVu Sans 11| }{DejaVu Sans 11 s|struck}"
         "{DejaVu Sans 11| }{DejaVu Sans 11 fg#ff0000|red}{DejaVu Sans 11| }{DejaVu Sans 11 bg#ffff00|yellow}"
         "{DejaVu Sans 11| x}{DejaVu Sans 11 sup|2}{DejaVu Sans 11| H}{DejaVu Sans 11 sub|2}{DejaVu Sans 11|O}\n"
         "[center after=9.33 line1=115]{DejaVu Serif 16|Centred Grüße Привет Ελλάδα € 😀}\n"
         "[right left=96 after=9.33 line1=115]{DejaVu Serif 12|Right {braces} \\ backslash}\n"},
    };
    for (const auto& c : cases) {
        QTextDocument doc;
        vcl::ReadRtf(ReadFixture(c.file), doc);
        EXPECT_EQ(Describe(doc), c.description) << c.file;
    }
}

TEST(RtfInterop, PandocReadsOurTextAndCharacterFormatting) {
    TempDir dir;
    QTextDocument doc;
    BuildSample(doc);
    WriteFile(dir / "ours.rtf", vcl::WriteRtf(doc));
    std::string html;
    ASSERT_TRUE(RunCommand("pandoc -f rtf -t html '" + (dir / "ours.rtf").string() + "'", html))
        << "pandoc is needed (scripts/install-deps.sh installs it)";
    // pandoc keeps character formatting but not fonts, colours or paragraph settings,
    // and reads no surrogate pairs given as \uN.
    for (const char* part :
         {"<p>Title <strong>bold</strong></p>", "leading space and tab<br />",
          "<em>italic</em><u>under</u><del>strike</del>colours<sup>up</sup><sub>down</sub>",
          "{braces} \\ back\u00A0slash\u00AD\u2011 Grüße, Привет, Příliš, Ελλάδα, € — ", " 가</p>", "<p>last</p>"})
        EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
}

TEST(RtfInterop, PandocReadsOurTablesRowByRow) {
    TempDir dir;
    QTextDocument doc;
    BuildTableSample(doc);
    WriteFile(dir / "tables.rtf", vcl::WriteRtf(doc));
    std::string html;
    ASSERT_TRUE(RunCommand("pandoc -f rtf -t html '" + (dir / "tables.rtf").string() + "'", html))
        << "pandoc is needed (scripts/install-deps.sh installs it)";
    // Tables as pandoc writes them: a row is <tr>, a cell <td>; the text around them stays out.
    std::string cells;
    for (size_t at = 0; (at = html.find("<t", at)) != std::string::npos; ++at) {
        if (html.compare(at, 4, "<tr>") == 0 || html.compare(at, 4, "<tr ") == 0) cells += "|row";
        if (html.compare(at, 4, "<td>") == 0 || html.compare(at, 4, "<td ") == 0) {
            const size_t start = html.find('>', at) + 1;
            std::string text = html.substr(start, html.find("</td>", start) - start);
            for (const char* tag : {"<p>", "</p>", "<strong>", "</strong>"})
                for (size_t p; (p = text.find(tag)) != std::string::npos;) text.erase(p, std::strlen(tag));
            cells += " " + text;
        }
    }
    EXPECT_EQ(cells, "|row Leg km\n4.5 |row   Grüße {x}|row left right") << html;
    EXPECT_EQ(html.find("Before"), html.find("<p>Before</p>") + 3) << html;
    EXPECT_LT(html.find("Between"), html.rfind("<table")) << html;
}

// LibreOffice reads our document and writes it as its own rich text; reading that back
// gives the document we started with, so LibreOffice understood every part of it.
TEST(RtfInterop, LibreOfficeReadsOurTextAndFormatting) {
    TempDir dir;
    QTextDocument doc;
    BuildSample(doc);
    std::filesystem::create_directory(dir / "in");
    WriteFile(dir / "in" / "ours.rtf", vcl::WriteRtf(doc));
    const std::string command = "soffice -env:UserInstallation=file://" + (dir / "profile").string() +
                                " --headless --convert-to 'rtf:Rich Text Format' --outdir '" + (dir / "out").string() +
                                "' '" + (dir / "in" / "ours.rtf").string() + "' 2>&1";
    std::string log;
    ASSERT_TRUE(RunCommand(command, log)) << "LibreOffice is needed (scripts/install-deps.sh installs it)\n" << log;
    const std::string theirs = ReadFile(dir / "out" / "ours.rtf");
    ASSERT_NE(theirs.find("LibreOffice"), std::string::npos) << log;
    QTextDocument back;
    vcl::ReadRtf(theirs, back);
    EXPECT_EQ(Describe(back), Describe(doc));
}

}  // namespace
