// Focus: tab order, CM_ENTER/CM_EXIT from real key and mouse events, and a CM_EXIT
// handler that raises.
#include "ControlTestSupport.h"
#include "vclui/Memo.h"

using namespace vcl;

namespace {

// Three memos on one form write "enter" and "exit" with their names into a shared log as the focus
// messages reach them, and the tests compare that log after moving the focus by key, click or
// call. ExitHook runs after the exit is logged but before the inherited CMExit, so a hook that
// throws leaves its entry in the log and skips the inherited part.
class FocusProbe : public TMemo {
public:
    FocusProbe(TComponent* owner, std::vector<std::string>& log) : TMemo(owner), Log(log) {}
    // Refers to the fixture's vector, which outlives the probes because TearDown destroys the form
    // first.
    std::vector<std::string>& Log;
    std::function<void()> ExitHook;

protected:
    void CMEnter(TMessage& Message) override {
        Log.push_back("enter " + Name());
        TMemo::CMEnter(Message);
    }
    void CMExit(TMessage& Message) override {
        Log.push_back("exit " + Name());
        if (ExitHook) ExitHook();
        TMemo::CMExit(Message);
    }
};

// The form is filled but not shown here, so a test can still change the tab order or attach
// handlers before ShowForm gives the first control the focus.
class Focus : public vcltest::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        int y = 8;
        for (const char* name : {"A", "B", "C"}) {
            auto* probe = new FocusProbe(Form.get(), Log);
            probe->SetName(name);
            probe->SetParent(Form.get());
            probe->SetBounds(8, y, 150, 40);
            y += 50;
            Probes.push_back(probe);
        }
    }

    std::vector<std::string> Log;
    // The form owns the probes; these pointers hold until TearDown resets it.
    std::vector<FocusProbe*> Probes;
};

TEST_F(Focus, TabFollowsTabOrderAndEachChangeIsAnExitThenAnEnter) {
    FocusProbe* a = Probes[0];
    FocusProbe* b = Probes[1];
    FocusProbe* c = Probes[2];
    c->SetTabOrder(0);  // C, A, B
    EXPECT_EQ(a->TabOrder(), 1);
    int exits = 0;
    a->OnExit = [&](TObject*) { ++exits; };
    ShowForm();
    EXPECT_TRUE(c->Focused());
    // From C the Tabs lead to A, to B and round to C again; the back tab then returns to B.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(b->Focused());
    const std::vector<std::string> expected = {"enter C", "exit C",  "enter A", "exit A", "enter B",
                                               "exit B",  "enter C", "exit C",  "enter B"};
    EXPECT_EQ(Log, expected);
    // A is left once, by the second Tab.
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(Screen->ActiveControl(), b);
    EXPECT_EQ(Form->ActiveControl(), b);
    EXPECT_EQ(Screen->ActiveForm(), Form.get());
}

TEST_F(Focus, AClickFocusesAndADisabledControlRefusesTheFocus) {
    ShowForm();
    Click(Probes[2], 10, 10);
    EXPECT_TRUE(Probes[2]->Focused());
    EXPECT_EQ(Log.back(), "enter C");
    Probes[1]->SetEnabled(false);
    EXPECT_FALSE(Probes[1]->CanFocus());
    try {
        Probes[1]->SetFocus();
        FAIL() << "a disabled control took the focus";
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), "Cannot focus a disabled or invisible window");
    }
}

TEST_F(Focus, ExitHandlerThatTakesTheFocusBackAndRaisesKeepsIt) {
    ShowForm();
    FocusProbe* a = Probes[0];
    ASSERT_TRUE(a->Focused());
    // What a data-aware editor does when the record refuses its value.
    a->ExitHook = [a] {
        // The focus is taken back while the exit is still under way, before the throw; the log
        // shows no second "enter A" for it.
        a->SetFocus();
        throw Exception("Field value required");
    };
    // Showing the form has already logged "enter A"; from here the log holds only what Tab causes.
    Log.clear();
    Key(Qt::Key_Tab);
    EXPECT_TRUE(a->Focused());
    EXPECT_EQ(Log, (std::vector<std::string>{"exit A"}));  // B is never entered
    ASSERT_EQ(Record.Exceptions.size(), 1u);
    EXPECT_EQ(Record.Exceptions[0].first, a);
    EXPECT_EQ(Record.Exceptions[0].second, "Field value required");
    EXPECT_EQ(Screen->ActiveControl(), a);

    // Once the handler lets go, the focus moves as usual.
    a->ExitHook = nullptr;
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Probes[1]->Focused());
    // The first "exit A" is the refused attempt, the other two entries come from the second Tab.
    EXPECT_EQ(Log, (std::vector<std::string>{"exit A", "exit A", "enter B"}));
}

TEST_F(Focus, ExitHandlerThatRaisesWithoutTakingTheFocusBackLetsItGo) {
    ShowForm();
    // Without the SetFocus of the test above, raising alone does not hold the focus: B is entered
    // and the exception is still reported.
    Probes[0]->ExitHook = [] { throw Exception("late"); };
    Log.clear();
    Key(Qt::Key_Tab);
    EXPECT_TRUE(Probes[1]->Focused());
    EXPECT_EQ(Log, (std::vector<std::string>{"exit A", "enter B"}));
    ASSERT_EQ(Record.Exceptions.size(), 1u);
    EXPECT_EQ(Record.Exceptions[0].second, "late");
}

}  // namespace
