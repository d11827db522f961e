// Real key events typed into a memo: what KeyDown and KeyPress see, what dropping or
// replacing a key does, input-method text, the clipboard keys, MaxLength and Tab.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QInputMethodEvent>
#include <QPlainTextEdit>

#include "ControlTestSupport.h"
#include "vclui/Memo.h"

using namespace vcl;

namespace {

// Real key, input-method and menu events go to a memo on an active form, and the tests compare its
// text with its log of what KeyDown, KeyPress and WMPaste were given. Each override logs first and
// calls the inherited method afterwards, so the log keeps the code as it arrived even when a
// handler then sets it to 0 or replaces it.
class LoggingMemo : public TMemo {
public:
    using TMemo::TMemo;
    std::vector<std::string> Log;
    // When false, WMPaste stops after logging, like a handler that swallows the message.
    bool PasteInherited = true;

protected:
    void KeyDown(TKeyCode& Key, TShiftState Shift) override {
        Log.push_back("down " + std::to_string(Key) + (InShift(Shift, ssShift) ? "+shift" : "") +
                      (InShift(Shift, ssCtrl) ? "+ctrl" : ""));
        TMemo::KeyDown(Key, Shift);
    }
    void KeyPress(TKeyChar& Key) override {
        // Logged as a number, so that control characters such as 13 or 22 stay readable.
        Log.push_back("press " + std::to_string(static_cast<uint32_t>(Key)));
        TMemo::KeyPress(Key);
    }
    void WMPaste(TMessage& Message) override {
        Log.push_back("paste");
        if (PasteInherited) TMemo::WMPaste(Message);
    }
};

// Shows a form with two memos and puts the focus in the first; the second gives Tab somewhere to
// go.
class MemoKeys : public vcltest::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Memo = new LoggingMemo(Form.get());
        Memo->SetName("Memo1");
        Memo->SetParent(Form.get());
        Memo->SetBounds(8, 8, 200, 100);
        Other = new TMemo(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(8, 120, 200, 60);
        ShowForm();
        Memo->SetFocus();
        QApplication::processEvents();
        // Keys go to whatever has the focus, so a test must not start with it elsewhere.
        ASSERT_TRUE(Memo->Focused());
    }

    LoggingMemo* Memo = nullptr;
    TMemo* Other = nullptr;
};

TEST_F(MemoKeys, TypingReachesKeyDownAndKeyPressBeforeTheEditor) {
    Type("ab");
    Key(Qt::Key_Return);
    // Takes back the line break just typed, which is why the C lands directly after "ab".
    Key(Qt::Key_Backspace);
    Type("C");
    EXPECT_EQ(Memo->Text(), "abC");
    const std::vector<std::string> expected = {"down 65",       "press 97",      "down 66", "press 98",
                                               "down 13",       "press 13",      "down 8",  "press 8",
                                               "down 16+shift", "down 67+shift", "press 67"};  // Shift is a key too
    EXPECT_EQ(Memo->Log, expected);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_F(MemoKeys, ZeroInKeyPressDropsTheCharacterAndAnotherCodeReplacesIt) {
    // Of "axyb" the x is dropped and the y becomes Y; zeroing 13 keeps Return from breaking the
    // line.
    Memo->OnKeyPress = [](TObject*, TKeyChar& Key) {
        if (Key == U'x') Key = 0;
        else if (Key == U'y') Key = U'Y';
        else if (Key == 13) Key = 0;
    };
    Type("axyb");
    Key(Qt::Key_Return);
    EXPECT_EQ(Memo->Text(), "aYb");
}

TEST_F(MemoKeys, ZeroInKeyDownStopsTheKeysCommandButNotItsCharacter) {
    Memo->SetText("abc");
    // Puts the caret between a and b: Delete would take the b, and the q typed later lands there.
    Memo->SetSelStart(1);
    Memo->OnKeyDown = [](TObject*, TKeyCode& Key, TShiftState) {
        // A letter's key code is that of its capital, so 'Q' also matches a typed q.
        if (Key == VK_DELETE || Key == 'Q') Key = 0;
    };
    Key(Qt::Key_Delete);
    EXPECT_EQ(Memo->Text(), "abc");
    // The character of a key dropped in KeyDown is still offered to KeyPress and typed.
    Type("q");
    EXPECT_EQ(Memo->Text(), "aqbc");
    EXPECT_EQ(Memo->Log.back(), "press 113");
}

TEST_F(MemoKeys, InputMethodTextGoesThroughKeyPressCharacterByCharacter) {
    std::vector<uint32_t> seen;
    Memo->OnKeyPress = [&](TObject*, TKeyChar& Key) {
        seen.push_back(static_cast<uint32_t>(Key));
        // Drops the second of three characters in one commit; its neighbours still arrive.
        if (Key == U'\u5b57') Key = 0;
    };
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xe6\xbc\xa2\xe5\xad\x97\xc3\xa9"));  // 漢字é
    // Sent straight to the focus widget, since committed text comes without a key press of its
    // own.
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x6f22, 0x5b57, 0xe9}));
    EXPECT_EQ(Memo->Text(), "\xe6\xbc\xa2\xc3\xa9");
}

TEST_F(MemoKeys, ReadOnlyEditorStillReportsKeysAndAHandlerCanOpenIt) {
    Memo->SetReadOnly(true);
    Type("a");
    EXPECT_EQ(Memo->Text(), "");
    EXPECT_EQ(Memo->Log.back(), "press 97");
    // A handler that makes the editor writable before the character lands lets it in.
    Memo->OnKeyPress = [this](TObject*, TKeyChar&) { Memo->SetReadOnly(false); };
    Type("b");
    EXPECT_EQ(Memo->Text(), "b");
}

TEST_F(MemoKeys, ClipboardKeysArriveAsPasteMessages) {
    QGuiApplication::clipboard()->setText("xy");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Memo->Text(), "xy");
    // Only the last three entries count, because the Ctrl key reports a KeyDown of its own before
    // the V.
    const std::vector<std::string> ctrlV(Memo->Log.end() - 3, Memo->Log.end());
    EXPECT_EQ(ctrlV, (std::vector<std::string>{"down 86+ctrl", "press 22", "paste"}));

    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(Memo->Text(), "xyxy");
    EXPECT_EQ(Memo->Log.back(), "paste");

    // A handler that does not pass the message on keeps the clipboard out.
    Memo->PasteInherited = false;
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Memo->Text(), "xyxy");
    EXPECT_EQ(Memo->Log.back(), "paste");
}

// The editor's own context menu, opened with a right click; the named command chosen.
void ChooseFromContextMenu(TCustomMemo& memo, const char* command) {
    // The viewport is the child widget of the editor that receives its mouse and context menu
    // events.
    QWidget* viewport = memo.Editor()->viewport();
    QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(viewport, &open);
    QApplication::processEvents();
    // The menu has to open without waiting for a choice, or sendEvent would not return while it is
    // up.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "no context menu";
    QAction* chosen = nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(command)) chosen = action;
    ASSERT_NE(chosen, nullptr) << command;
    // Triggering a disabled action does nothing, which would look just like a paste refused by the
    // handler.
    ASSERT_TRUE(chosen->isEnabled()) << command;
    chosen->trigger();
    menu->close();
    QApplication::processEvents();
}

TEST_F(MemoKeys, ContextMenuCommandsGoThroughTheClipboardMessages) {
    QGuiApplication::clipboard()->setText("xy");
    ChooseFromContextMenu(*Memo, "edit-paste");
    EXPECT_EQ(Memo->Text(), "xy");
    EXPECT_EQ(Memo->Log.back(), "paste");

    // Refused by the handler, the menu's paste does nothing either.
    Memo->PasteInherited = false;
    ChooseFromContextMenu(*Memo, "edit-paste");
    EXPECT_EQ(Memo->Text(), "xy");
    // One entry for each menu choice: the refused paste was logged too.
    EXPECT_EQ(std::count(Memo->Log.begin(), Memo->Log.end(), "paste"), 2);

    // Cut reaches WM_CUT: a read-only memo keeps its text.
    int cuts = 0;
    Memo->SelectAll();
    Memo->SetReadOnly(true);
    Memo->OnChange = [&](TObject*) { ++cuts; };
    // Must neither change the text nor fire OnChange; cuts stays 0, so the single change counted
    // at the end is the menu's cut.
    Memo->Perform(WM_CUT, 0, 0);
    // The selection is still in place, which the cut command needs to be enabled.
    Memo->SetReadOnly(false);
    ChooseFromContextMenu(*Memo, "edit-cut");
    EXPECT_EQ(Memo->Text(), "");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "xy");
    EXPECT_EQ(cuts, 1);
}

TEST_F(MemoKeys, MaxLengthLimitsTypingAndPastingWithABeep) {
    Memo->SetMaxLength(4);
    Type("abc");
    // "abc" uses three of the four places and the break needs two, so it is refused whole, with a
    // beep.
    Key(Qt::Key_Return);  // a line break takes two
    EXPECT_EQ(Memo->Text(), "abc");
    EXPECT_EQ(Record.Beeps.size(), 1u);
    QGuiApplication::clipboard()->setText("123");
    // One place is left: the 1 goes in, "23" is cut off, and that beeps as well.
    Memo->PasteFromClipboard();
    EXPECT_EQ(Memo->Text(), "abc1");
    EXPECT_EQ(Record.Beeps.size(), 2u);
    // Text set by the program is not limited.
    Memo->SetText("longer than four");
    EXPECT_EQ(Memo->Text(), "longer than four");
}

TEST_F(MemoKeys, TabMovesOnUnlessTheMemoWantsTabs) {
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Other->Focused());
    // Without WantTabs the Tab is seen by KeyDown but never offered to KeyPress.
    EXPECT_EQ(Memo->Log, (std::vector<std::string>{"down 9"}));
    EXPECT_EQ(Memo->Text(), "");

    Memo->SetWantTabs(true);
    // The first Tab moved the focus to the other memo, so it has to be fetched back.
    Memo->SetFocus();
    QApplication::processEvents();
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Memo->Focused());
    EXPECT_EQ(Memo->Log.back(), "press 9");
    EXPECT_EQ(Memo->Text(), "\t");
}

TEST_F(MemoKeys, AnExceptionInAKeyHandlerGoesToTheApplicationAndDropsTheKey) {
    Memo->OnKeyPress = [](TObject*, TKeyChar& Key) {
        if (Key == U'!') throw EInvalidOperation("no exclamations");
    };
    // The exception is caught before it can reach this call, so typing goes on and the b still
    // arrives.
    Type("a!b");
    EXPECT_EQ(Memo->Text(), "ab");
    ASSERT_EQ(Record.Exceptions.size(), 1u);
    EXPECT_EQ(Record.Exceptions[0].first, Memo);
    EXPECT_EQ(Record.Exceptions[0].second, "no exclamations");
}

}  // namespace
