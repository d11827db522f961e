// The rich edit driven as a user drives it: documents loaded and saved through Lines as
// rich or plain text, real keys and mouse clicks, protected text, the selection, size and
// clipboard events, form files, and a picture of a form showing formatted text.
#include <QClipboard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>

#include "ControlTestSupport.h"
#include "RichTextFiles.h"
#include "support/MemoryIo.h"
#include "vcl/FormFiles.h"
#include "vcl/StringList.h"
#include "vclui/RichEdit.h"
#include "vclui/RichTextDescription.h"
#include "vclui/RtfReader_p.h"

using namespace vcl;
using brevix::test::Contents;
using brevix::test::Describe;
using brevix::test::Fill;
using brevix::test::ReadFixture;

namespace {

// Exercises the rich edit from both sides: through its properties and its Lines, and through real
// key presses and clicks on a shown form. Load and Save pass bytes through a memory stream, and
// FormatAt looks into the Qt document to see what formatting a character ended up with. The
// fixture makes one editor on the form for each test. Tests that type or press keys call Focus
// first, since keys go to the focused control. Most of the expected positions count characters
// from the start of the text.
const std::string kTwoLines =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 plain {\\b bold}\\par second\\par}";

void Load(TCustomRichEdit& edit, const std::string& bytes) {
    TMemoryStream stream;
    Fill(stream, bytes);
    edit.Lines()->LoadFromStream(stream);
}

std::string Save(TCustomRichEdit& edit) {
    TMemoryStream stream;
    edit.Lines()->SaveToStream(stream);
    return Contents(stream);
}

// The formatting of the character at Position.
QTextCharFormat FormatAt(TCustomRichEdit& edit, int position) {
    // A cursor of its own leaves the user's selection in the editor alone.
    QTextCursor cursor(edit.Editor()->document());
    // Qt reports the format of the character before the cursor, so the cursor goes one further:
    // for the character at 0 it stands at 1.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

class RichEdit : public vcltest::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Edit = new TRichEdit(Form.get());
        Edit->SetName("RichEdit1");
        Edit->SetParent(Form.get());
        Edit->SetBounds(8, 8, 300, 150);
    }
    void Focus() {
        ShowForm();
        Edit->SetFocus();
        QApplication::processEvents();
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(Edit->Focused());
    }
    TRichEdit* Edit = nullptr;
};

TEST_F(RichEdit, LinesLoadAndSaveTheWholeDocumentAsRichOrPlainText) {
    Load(*Edit, kTwoLines);
    // The final \par ends the second line and does not count as a third.
    ASSERT_EQ(Edit->Lines()->Count(), 2);
    EXPECT_EQ(Edit->Lines()->Get(0), "plain bold");
    // "plain " takes positions 0 to 5, so 6 is the first bold letter.
    EXPECT_TRUE(FormatAt(*Edit, 6).font().bold());
    EXPECT_FALSE(FormatAt(*Edit, 0).font().bold());
    const std::string described = Describe(*Edit->Editor()->document());

    // What the lines save reads back the same, in another editor and in this one.
    const std::string saved = Save(*Edit);
    // A search that may match only at position 0 is a test for the beginning of the string.
    EXPECT_EQ(saved.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u) << saved;
    TRichEdit other(nullptr);
    Load(other, saved);
    EXPECT_EQ(Describe(*other.Editor()->document()), described);

    // Plain text: the same stored bytes read as their characters; saved as UTF-8 lines.
    Edit->SetPlainText(true);
    Load(*Edit, kTwoLines);
    // The source holds \par as characters but no real line break, so all of it is one line.
    EXPECT_EQ(Edit->Lines()->Count(), 1);
    EXPECT_EQ(Edit->Lines()->Get(0), kTwoLines);
    Edit->Lines()->SetText("Grüße\r\nzwei");
    // The saved text ends its last line with a break, though the text set did not.
    EXPECT_EQ(Save(*Edit), "Grüße\r\nzwei\r\n");
    // Back in rich mode, text that is not rich text loads as plain text.
    Edit->SetPlainText(false);
    Load(*Edit, "just text\r\nline two\r\n");
    EXPECT_EQ(Edit->Lines()->Text(), "just text\r\nline two\r\n");
}

TEST_F(RichEdit, TheWindowsFixtureLoadsWithItsFormatting) {
    Load(*Edit, ReadFixture("richedit-1252.rtf"));
    ASSERT_GE(Edit->Lines()->Count(), 4);
    EXPECT_EQ(Edit->Lines()->Get(0).rfind("Grüße aus Köln: fett, kursiv", 0), 0u) << Edit->Lines()->Get(0);
    EXPECT_EQ(Edit->Lines()->Get(3), "Příliš €uro");
    const QTextDocument& doc = *Edit->Editor()->document();
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The position is looked up in UTF-16 units, as the document counts. In UTF-8 the ü, ß and ö
    // before the word take two bytes each, and the result would be 19 where 16 is right.
    const int bold = static_cast<int>(QString::fromStdString(Edit->Lines()->Get(0)).indexOf("fett"));
    EXPECT_TRUE(FormatAt(*Edit, bold).font().bold());
}

TEST_F(RichEdit, LinesEditParagraphsAndKeepTheOtherLinesFormatting) {
    Load(*Edit, kTwoLines);
    Edit->Lines()->Insert(0, "new first");
    Edit->Lines()->Add("last");
    Edit->Lines()->Put(2, "SECOND");
    Edit->Lines()->Delete(0);
    // The steps give "new first", "plain bold", "second", "last"; then index 2 becomes "SECOND"
    // and index 0 goes.
    EXPECT_EQ(Edit->Lines()->Text(), "plain bold\r\nSECOND\r\nlast\r\n");
    EXPECT_TRUE(FormatAt(*Edit, 6).font().bold());
    // Three lines are left, so 2 is the last valid index.
    EXPECT_THROW(Edit->Lines()->Get(3), EInvalidOperation);

    // Lines from another list replace the text as plain lines.
    TStringList list;
    list.Add("a");
    list.Add("b");
    Edit->Lines()->Assign(list);
    EXPECT_EQ(Edit->Lines()->Text(), "a\r\nb\r\n");
}

TEST_F(RichEdit, ADocumentTheEditorCannotTakeRaisesOutOfResourcesAndChangesNothing) {
    Load(*Edit, kTwoLines);
    // The text already loaded is longer than 8 and stays; the limit applies to what comes in
    // afterwards.
    Edit->SetCapacity(8);
    int changes = 0;
    Edit->OnChange = [&](TObject*) { ++changes; };
    // One document for the rich text reader and one that falls back to plain text, so both ways in
    // meet the limit.
    for (const std::string& bytes : {kTwoLines, std::string("plain text longer than eight")}) {
        try {
            Load(*Edit, bytes);
            ADD_FAILURE() << "loaded " << bytes;
        } catch (const EOutOfResources& e) {
            EXPECT_FALSE(e.Message().empty());
        }
        EXPECT_EQ(Edit->Lines()->Get(0), "plain bold");
    }
    EXPECT_THROW(Edit->SetText("far too long for it"), EOutOfResources);
    // A refused load or text must not report a change either.
    EXPECT_EQ(changes, 0);
    // Deeper nesting than the reader allows is refused the same way.
    Edit->SetCapacity(TCustomMemo::kDefaultCapacity);
    // With the default capacity back in place, the 100000 open braces are refused for their depth
    // and not for the smaller limit set above.
    EXPECT_THROW(Load(*Edit, "{\\rtf1 " + std::string(100000, '{') + "x"), EOutOfResources);
}

TEST_F(RichEdit, ReloadingTheSameTextKeepsTheCaretAndAnotherTextDoesNot) {
    Load(*Edit, kTwoLines);
    // Four characters from position 3 select "in b", across the edge between plain and bold.
    Edit->SetSelStart(3);
    Edit->SetSelLength(4);
    Load(*Edit, kTwoLines);
    EXPECT_EQ(Edit->SelStart(), 3);
    EXPECT_EQ(Edit->SelLength(), 4);
    Load(*Edit, "{\\rtf1 other\\par}");
    EXPECT_EQ(Edit->SelLength(), 0);
    // Loading is not editing, so the document counts as unmodified.
    EXPECT_FALSE(Edit->Modified());
}

TEST_F(RichEdit, TypedKeysGoThroughKeyPressAndTakeTheFormattingWhereTheyLand) {
    Load(*Edit, kTwoLines);
    Focus();
    std::string pressed;
    Edit->OnKeyPress = [&](TObject*, TKeyChar& Key) {
        pressed += static_cast<char>(Key);
        // The key is passed by reference, and setting it to 0 swallows it. It has already been
        // added to the list of pressed keys by then.
        if (Key == U'x') Key = 0;
    };
    int changes = 0;
    Edit->OnChange = [&](TObject*) { ++changes; };
    Edit->SetSelStart(8);  // inside "bold"
    Type("XxY");
    EXPECT_EQ(pressed, "XxY");
    // X lands at 8 and Y at 9; the x between them was swallowed.
    EXPECT_EQ(Edit->Lines()->Get(0), "plain boXYld");
    EXPECT_TRUE(FormatAt(*Edit, 8).font().bold());
    // Three keys were pressed, but the swallowed one changed nothing.
    EXPECT_EQ(changes, 2);

    // Without WantReturns, Return types nothing; Ctrl+Return still breaks the line.
    Edit->SetWantReturns(false);
    Key(Qt::Key_Return);
    EXPECT_EQ(Edit->Lines()->Count(), 2);
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Edit->Lines()->Count(), 3);

    // MaxLength holds typing, with a beep.
    Edit->SetMaxLength(static_cast<int>(Edit->Text().size()));
    // The limit was just set to the present length of the text, so one more character is too many.
    Type("z");
    EXPECT_EQ(Edit->Lines()->Get(0).find('z'), std::string::npos);
    EXPECT_FALSE(Record.Beeps.empty());
}

TEST_F(RichEdit, ProtectedTextChangesOnlyWhenTheHandlerAllows) {
    Load(*Edit, "{\\rtf1 open {\\protect locked} open\\par}");
    Focus();
    std::vector<std::pair<int, int>> asked;
    bool allow = false;
    Edit->OnProtectChange = [&](TObject*, int StartPos, int EndPos, bool& AllowChange) {
        asked.emplace_back(StartPos, EndPos);
        // The handler's answer decides; with false the editor must leave the text as it is.
        AllowChange = allow;
    };
    Edit->SetSelStart(7);  // between "l" and "ocked"
    Type("a");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Delete);
    Edit->SetSelStart(5);
    Edit->SetSelLength(4);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Edit->Lines()->Get(0), "open locked open");
    // "locked" takes positions 5 to 10. From 7, typing asks for the empty range 7 to 7, Backspace
    // for the character before the caret, Delete for the one after it, and the cut for its
    // selection from 5 to 9.
    const std::vector<std::pair<int, int>> expected = {{7, 7}, {6, 7}, {7, 8}, {5, 9}};
    EXPECT_EQ(asked, expected);

    // Text next to the protected run is free; an allowed change goes ahead.
    Edit->SetSelStart(1);
    Type("q");
    allow = true;
    Edit->SetSelStart(7);
    Key(Qt::Key_Delete);
    // The q moved the protected word one place on, so position 7 now lies after its "l" and Delete
    // takes the "o".
    EXPECT_EQ(Edit->Lines()->Get(0), "oqpen lcked open");
    // Typing the q asked nothing; the fifth question came from the allowed Delete.
    EXPECT_EQ(asked.size(), 5u);

    // Protecting a selection; the protection survives a save and load.
    Edit->SelectAll();
    // The old protection is cleared over the whole text first, so that only the two characters
    // selected next are protected afterwards.
    Edit->SetSelProtected(false);
    Edit->SetSelStart(0);
    Edit->SetSelLength(2);
    Edit->SetSelProtected(true);
    EXPECT_TRUE(Edit->SelProtected());
    // The save finishes before the load starts, so the editor can be reloaded from its own output.
    Load(*Edit, Save(*Edit));
    EXPECT_TRUE(FormatAt(*Edit, 1).boolProperty(kProtectedTextProperty));
    EXPECT_FALSE(FormatAt(*Edit, 2).boolProperty(kProtectedTextProperty));
}

TEST_F(RichEdit, SelectionAndSizeEventsFollowTheUser) {
    Load(*Edit, kTwoLines);
    Focus();
    std::vector<std::pair<int, int>> selections;
    Edit->OnSelectionChange = [&](TObject* Sender) {
        auto* e = static_cast<TCustomRichEdit*>(Sender);
        selections.emplace_back(e->SelStart(), e->SelLength());
    };
    std::vector<int> heights;
    Edit->OnResizeRequest = [&](TObject*, TRect Rect) { heights.push_back(Rect.Height()); };
    Edit->SetSelStart(0);
    // Drops the event caused by placing the caret, so the first entry belongs to the first key.
    selections.clear();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Click(Edit, 4, 4);
    ASSERT_GE(selections.size(), 3u);
    EXPECT_EQ(selections[0], std::make_pair(1, 0));
    EXPECT_EQ(selections[1], std::make_pair(1, 1));
    // The click near the top left corner puts the caret before the first character and drops the
    // selection. The last entry is read because a click may report more than once.
    EXPECT_EQ(selections.back(), std::make_pair(0, 0));

    Key(Qt::Key_End, Qt::ControlModifier);
    heights.clear();
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    ASSERT_FALSE(heights.empty());
    // Equal neighbours pass as sorted, so the same height may be reported twice; the next check
    // asks for real growth between the first and the last.
    EXPECT_TRUE(std::is_sorted(heights.begin(), heights.end())) << heights.size();
    EXPECT_GT(heights.back(), heights.front());
}

TEST_F(RichEdit, TheClipboardGoesThroughTheMessagesAndAsksBeforeItIsLeftBehind) {
    Load(*Edit, kTwoLines);
    Focus();
    Edit->SetSelStart(6);
    Edit->SetSelLength(4);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "bold");
    // Pasting keeps the formatting the text had.
    Edit->SetSelStart(0);
    Key(Qt::Key_V, Qt::ControlModifier);
    // The paste goes in at the caret and replaces nothing, since moving the caret dropped the
    // selection.
    EXPECT_EQ(Edit->Lines()->Get(0), "boldplain bold");
    EXPECT_TRUE(FormatAt(*Edit, 0).font().bold());

    // The editor goes: its handler decides whether what it copied stays.
    for (const bool keep : {true, false}) {
        // A separate editor for each pass, because the question is asked only when an editor that
        // has copied something is destroyed.
        auto* edit = new TRichEdit(Form.get());
        edit->SetParent(Form.get());
        edit->Lines()->SetText("copied");
        edit->SelectAll();
        edit->CopyToClipboard();
        // Stays at -1 if the handler is never called, which the check of the count would show.
        int chars = -1;
        edit->OnSaveClipboard = [&](TObject*, int, int NumChars, bool& SaveClipboard) {
            chars = NumChars;
            SaveClipboard = keep;
        };
        delete edit;
        EXPECT_EQ(chars, 6);
        // Without permission the clipboard is emptied. Each pass copies again, so the result of
        // the first does not affect the second.
        EXPECT_EQ(QGuiApplication::clipboard()->text().isEmpty(), !keep);
    }
}

TEST_F(RichEdit, ScrollBarsAndSelectionFollowTheirSwitches) {
    Edit->SetScrollBars(ssBoth);
    // Hiding is on by default, so bars that are switched on appear only when needed.
    EXPECT_EQ(Edit->Editor()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    Edit->SetHideScrollBars(false);
    EXPECT_EQ(Edit->Editor()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(Edit->Editor()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    Edit->SetWordWrap(false);
    EXPECT_EQ(Edit->Editor()->lineWrapMode(), QTextEdit::NoWrap);

    // A selection without the focus shows only when HideSelection is off.
    const QPalette hidden = Edit->Editor()->palette();
    // The selection is hidden by colour: without the focus its highlight is the same as the
    // background.
    EXPECT_EQ(hidden.color(QPalette::Inactive, QPalette::Highlight), hidden.color(QPalette::Active, QPalette::Base));
    Edit->SetHideSelection(false);
    // The first palette is a copy, so it has to be fetched again to see the change.
    const QPalette shown = Edit->Editor()->palette();
    EXPECT_EQ(shown.color(QPalette::Inactive, QPalette::Highlight), shown.color(QPalette::Active, QPalette::Highlight));
}

TEST_F(RichEdit, AFormFileKeepsThePublishedPropertiesAndTheFont) {
    Edit->Lines()->SetText("one\r\ntwo");
    Edit->SetPlainText(true);
    Edit->SetHideScrollBars(false);
    Edit->SetScrollBars(ssVertical);
    Edit->SetReadOnly(true);
    Edit->Font()->SetName("DejaVu Serif");
    Edit->Font()->SetStyle(fsBold);
    const std::string text = FormToText(*Form);
    EXPECT_NE(text.find("object RichEdit1: TRichEdit"), std::string::npos) << text;
    EXPECT_NE(text.find("Font.Name = 'DejaVu Serif'"), std::string::npos) << text;
    // Setting the font ends the link to the form's font. The file has to say so, or the loaded
    // editor could take its new form's font.
    EXPECT_NE(text.find("ParentFont = False"), std::string::npos) << text;

    TForm form(nullptr);
    FormFromText(text, form);
    auto* edit = dynamic_cast<TRichEdit*>(form.FindComponent("RichEdit1"));
    // Stops the test here, since the checks below go through the pointer.
    ASSERT_NE(edit, nullptr);
    // The text was set without a final break; the list gives every line one.
    EXPECT_EQ(edit->Lines()->Text(), "one\r\ntwo\r\n");
    EXPECT_TRUE(edit->PlainText());
    EXPECT_FALSE(edit->HideScrollBars());
    EXPECT_EQ(edit->ScrollBars(), ssVertical);
    EXPECT_TRUE(edit->ReadOnly());
    EXPECT_EQ(edit->Font()->Name(), "DejaVu Serif");
    EXPECT_EQ(edit->Font()->Style(), fsBold);
    EXPECT_FALSE(edit->ParentFont());
}

TEST_F(RichEdit, AFormShowsTheFormattedDocument) {
    Form->SetBounds(0, 0, 520, 260);
    Form->SetCaption("Rich text");
    Edit->SetBounds(8, 8, 500, 240);
    Edit->SetScrollBars(ssVertical);
    Load(*Edit, ReadFixture("richedit-1252.rtf"));
    ShowForm();
    // Saving the picture also hands back the image, which is then searched pixel by pixel.
    const QImage image = SavePng("rich-edit-form");
    // The red and the yellow of the fixture's coloured words are on the screen.
    bool red = false, yellow = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The bounds leave room for smoothed edges of letters. A pixel cannot count as both
            // colours, because red needs green below 60 and yellow needs it above 200.
            red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
            yellow = yellow || (c.red() > 200 && c.green() > 200 && c.blue() < 60);
        }
    EXPECT_TRUE(red);
    EXPECT_TRUE(yellow);
}

}  // namespace
