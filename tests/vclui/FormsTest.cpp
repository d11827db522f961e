// Forms: a form released from a handler of its own goes once the handler is over.
#include "ControlTestSupport.h"
#include "vclui/Memo.h"

using namespace vcl;

namespace {

// Clicks a memo whose handler releases the form it sits on, and checks that the form lives through
// the handler and is destroyed once pending events are processed. The form belongs to a local
// owner, whose component count shows when it has gone.
class FormRelease : public vcltest::FormTest {};

TEST_F(FormRelease, AFormReleasedFromItsOwnHandlerGoesAfterTheHandler) {
    TComponent owner(nullptr);
    auto* form = new TForm(&owner);
    form->SetBounds(0, 0, 300, 200);
    auto* memo = new TMemo(form);
    memo->SetParent(form);
    memo->SetBounds(10, 10, 200, 100);
    form->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Handle()));
    const int forms = Screen->FormCount();

    bool alive = false;
    memo->OnClick = [&](TObject* Sender) {
        TCustomForm* parent = GetParentForm(static_cast<TControl*>(Sender));
        parent->Release();
        parent->Release();  // twice is still once
        // Reads the form and the memo after both Release calls, so it turns true only while they
        // still exist.
        alive = parent->Caption().empty() && static_cast<TControl*>(Sender)->Parent() == parent;
    };
    QTest::mouseClick(form->Handle()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      memo->Handle()->mapTo(form->Handle(), QPoint(20, 20)));
    EXPECT_TRUE(alive);
    // The release is carried out here; form and memo must not be used afterwards.
    QApplication::processEvents();
    EXPECT_EQ(owner.ComponentCount(), 0);
    EXPECT_EQ(Screen->FormCount(), forms - 1);
}

}  // namespace
