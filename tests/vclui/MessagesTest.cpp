// Messages reaching their handlers: window creation, size and position, font changes,
// text, clipboard, data link, mouse, redraw; and the memo's capacity.
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTextDocument>

#include "ControlTestSupport.h"
#include "vcl/StringList.h"
#include "vclui/Memo.h"
#include "vclui/QtConvert_p.h"
#include "vclui/WindowCalls.h"

using namespace vcl;

namespace {

// Runs a memo with a recording window procedure and checks which messages arrive, how often, and
// what they leave behind. The probe notes each message number before passing it on, and its
// switches let a test change what happens to a double click or a data link query. The fixture puts
// a new probe on the form for each test, without a window until something asks for one. Where
// creation and showing would blur a count, the test clears the record first.
class MessageProbe : public TMemo {
public:
    using TMemo::TMemo;
    std::vector<UINT> Seen;
    int Count(UINT msg) const { return static_cast<int>(std::count(Seen.begin(), Seen.end(), msg)); }
    bool DblClickInherited = true;
    int Changes = 0;
    TObject* DataLink = nullptr;
    using TMemo::CreateParams;

    void WndProc(TMessage& Message) override {
        // Recorded before dispatch, so a message counts even when its handler swallows it or
        // raises.
        Seen.push_back(Message.Msg);
        TMemo::WndProc(Message);
    }

protected:
    void WMLButtonDblClk(TMessage& Message) override {
        // Leaving out the inherited call ends the message here, so the editor's own handling of
        // the double click never runs.
        if (DblClickInherited) TMemo::WMLButtonDblClk(Message);
    }
    // A null link goes out as 0.
    void CMGetDataLink(TMessage& Message) override { Message.Result = reinterpret_cast<LRESULT>(DataLink); }
    void Change() override {
        ++Changes;
        TMemo::Change();
    }
};

class Messages : public vcltest::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Memo = new MessageProbe(Form.get());
        Memo->SetName("Memo1");
        Memo->SetParent(Form.get());
        Memo->SetBounds(10, 10, 200, 80);
    }
    MessageProbe* Memo = nullptr;
};

TEST_F(Messages, TheWindowIsMadeOnDemandAndRemadeWithItsText) {
    EXPECT_FALSE(Memo->HandleAllocated());
    Memo->SetText("kept");
    // Setting the text does not make a window; the Handle call below does.
    EXPECT_EQ(Memo->Count(WM_CREATE), 0);
    HWND first = Memo->Handle();
    EXPECT_TRUE(Memo->HandleAllocated());
    EXPECT_TRUE(Form->HandleAllocated());  // the parent's window comes first
    EXPECT_EQ(first->parentWidget(), Form->Handle());
    EXPECT_EQ(Memo->Count(WM_CREATE), 1);
    Memo->RecreateWnd();
    EXPECT_EQ(Memo->Count(WM_CREATE), 2);
    EXPECT_EQ(Memo->Text(), "kept");
}

TEST_F(Messages, CreateParamsCarryTheBorderStyleBits) {
    TCreateParams params;
    // Filling the parameters needs no window, so the chosen bits can be read before one exists.
    Memo->CreateParams(params);
    EXPECT_EQ(params.ExStyle & WS_EX_CLIENTEDGE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(params.Style & WS_BORDER, 0u);
    // CS_VREDRAW is 1 and CS_HREDRAW is 2, so both together give 3.
    EXPECT_EQ(params.WindowClassStyle & (CS_HREDRAW | CS_VREDRAW), 0x3u);
    EXPECT_EQ(params.WinClassName, "EDIT");
    Memo->HandleNeeded();
    // Turning the 3-D look off makes a new window with the plain border.
    Memo->SetCtl3D(false);
    // One creation comes from HandleNeeded and one from the change of look.
    EXPECT_EQ(Memo->Count(WM_CREATE), 2);
    EXPECT_EQ(Memo->WindowParams().Style & WS_BORDER, WS_BORDER);
    EXPECT_EQ(Memo->WindowParams().ExStyle & WS_EX_CLIENTEDGE, 0u);
}

TEST_F(Messages, SizeFontAndTextChangesArriveAsMessages) {
    ShowForm();
    // Showing the form brings messages of its own; without the clear they would be counted below.
    Memo->Seen.clear();
    Memo->SetBounds(20, 20, 250, 90);
    QApplication::processEvents();
    EXPECT_GE(Memo->Count(WM_SIZE), 1);
    EXPECT_GE(Memo->Count(WM_WINDOWPOSCHANGED), 1);
    EXPECT_EQ(Memo->Left(), 20);
    EXPECT_EQ(Memo->Width(), 250);

    // A font set on the form reaches the memo (it follows its parent's font).
    Form->Font()->SetSize(14);
    EXPECT_EQ(Memo->Count(CM_FONTCHANGED), 1);
    EXPECT_EQ(Memo->Font()->Size(), 14);
    // Comparing through ToQFont avoids a fixed pixel count, which would depend on the screen's
    // resolution.
    EXPECT_EQ(Memo->Editor()->font().pixelSize(), ToQFont(*Memo->Font()).pixelSize());

    Memo->SetText("one\r\ntwo");
    EXPECT_EQ(Memo->Count(WM_SETTEXT), 1);
    EXPECT_EQ(Memo->Count(CM_TEXTCHANGED), 1);
    // One assignment gives one Change, not one for each line.
    EXPECT_EQ(Memo->Changes, 1);
    EXPECT_EQ(Memo->Lines()->Count(), 2);
    EXPECT_EQ(Memo->Lines()->Get(1), "two");
    // The list ends every line with a break, so its text has one break more than the text that was
    // set.
    EXPECT_EQ(Memo->Lines()->Text(), "one\r\ntwo\r\n");
    Memo->SetFocus();
    Type("!");
    EXPECT_EQ(Memo->Changes, 2);
}

TEST_F(Messages, LinesEditTheEditorsText) {
    TMemoLines& lines = *Memo->Lines();
    lines.Add("one");
    lines.Add("three");
    lines.Insert(1, "two");
    EXPECT_EQ(Memo->Text(), "one\r\ntwo\r\nthree\r\n");
    lines.Put(0, "1");
    lines.Delete(2);
    EXPECT_EQ(lines.Text(), "1\r\ntwo\r\n");
    // Two lines are left, so index 2 is now past the end.
    EXPECT_THROW(lines.Delete(2), EInvalidOperation);
    TStringList other{"a", "b"};
    Memo->Changes = 0;
    lines.Assign(other);  // one change for the whole list
    EXPECT_EQ(Memo->Changes, 1);
    // The text "a\r\nb\r\n" makes three blocks, the last one empty after the final break; Count
    // leaves that one out and gives 2.
    EXPECT_EQ(Memo->Editor()->document()->blockCount(), 3);
    EXPECT_EQ(lines.Count(), 2);
}

TEST_F(Messages, PerformAndSendMessageReachTheHandlers) {
    ShowForm();
    EXPECT_EQ(Memo->Perform(CM_GETDATALINK, 0, 0), 0);
    // The pointer is only carried and compared, so the memo itself can serve as the link object.
    Memo->DataLink = Memo;
    EXPECT_EQ(Memo->Perform(CM_GETDATALINK, 0, 0), reinterpret_cast<LRESULT>(Memo));

    const char* text = "hello world";
    EXPECT_EQ(SendMessageA(Memo->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_EQ(Memo->Text(), "hello world");
    Memo->SelectAll();
    Memo->Perform(WM_COPY, 0, 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "hello world");
    // Copying leaves the selection in place, so the cut takes the whole text without selecting
    // again.
    Memo->Perform(WM_CUT, 0, 0);
    EXPECT_EQ(Memo->Text(), "");
    Memo->Perform(WM_PASTE, 0, 0);
    EXPECT_EQ(Memo->Text(), "hello world");
    EXPECT_EQ(SendMessage(nullptr, WM_SETTEXT, 0, 0), 0);
}

TEST_F(Messages, MouseEventsBecomeButtonMessagesAndAHandlerCanKeepThemFromTheEditor) {
    Memo->SetText("hello world");
    int clicks = 0;
    std::vector<std::pair<int, int>> downs;
    Memo->OnClick = [&](TObject*) { ++clicks; };
    Memo->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int X, int Y) { downs.emplace_back(X, Y); };
    ShowForm();
    Click(Memo, 12, 9);
    EXPECT_EQ(Memo->Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(Memo->Count(WM_LBUTTONUP), 1);
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(downs.size(), 1u);
    // Client coordinates: the point in the window less the sunken edge.
    const QPoint client = Memo->Editor()->viewport()->pos();
    // With an edge of zero the next check would pass without any conversion of coordinates.
    EXPECT_GT(client.x(), 0);
    // With an edge of 2 pixels, for example, the click at (12, 9) would be reported at (10, 7).
    EXPECT_EQ(downs[0], std::make_pair(12 - client.x(), 9 - client.y()));

    // A double click on the first word selects it, unless the handler keeps the
    // message from the editor.
    Memo->DblClickInherited = false;
    DoubleClick(Memo, 12, 9);
    EXPECT_EQ(Memo->Count(WM_LBUTTONDBLCLK), 1);
    // The message reached the window procedure, yet no word was selected, so the editor did not
    // act on it.
    EXPECT_EQ(Memo->SelLength(), 0);
    Memo->DblClickInherited = true;
    DoubleClick(Memo, 12, 9);
    EXPECT_EQ(Memo->Count(WM_LBUTTONDBLCLK), 2);
    EXPECT_EQ(Memo->SelText(), "hello");
}

TEST_F(Messages, RedrawWindowPaintsAgainAndMessageBeepSounds) {
    ShowForm();
    QApplication::processEvents();
    // The paints caused by showing have been let through, so one counted later belongs to
    // RedrawWindow.
    Memo->Seen.clear();
    EXPECT_TRUE(RedrawWindow(Memo->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME));
    EXPECT_EQ(Memo->Count(WM_PAINT), 0);  // painting waits for the event loop
    QApplication::processEvents();
    EXPECT_GE(Memo->Count(WM_PAINT), 1);
    EXPECT_FALSE(RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE));

    EXPECT_TRUE(MessageBeep(MB_OK));
    EXPECT_EQ(Record.Beeps, (std::vector<unsigned>{MB_OK}));
}

TEST_F(Messages, ATextBeyondTheMemoCapacityIsRefused) {
    Memo->SetCapacity(10);
    // Exactly ten characters fit: the limit itself is allowed.
    Memo->SetText("0123456789");
    // The pass without a window has to come first, because the window made in the second pass
    // stays.
    for (bool withWindow : {false, true}) {
        SCOPED_TRACE(withWindow ? "with a window" : "before the window exists");
        if (withWindow) Memo->HandleNeeded();
        try {
            Memo->SetText("0123456789A");
            FAIL() << "a text beyond the capacity was taken";
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), "Text exceeds memo capacity");
        }
        // Line breaks count as two characters.
        EXPECT_THROW(Memo->Lines()->SetText("01234\n6789"), EInvalidOperation);
        // The list text above has nine characters and a break counted as two, so 11 against a
        // capacity of 10. Both refusals must leave the old text whole.
        EXPECT_EQ(Memo->Text(), "0123456789");
    }
}

}  // namespace
