// Controls in form files: nested blocks follow the parent chain, and the published
// properties come back as they were written.
#include <gtest/gtest.h>

#include "vcl/FormFiles.h"
#include "vclui/ControlGrid.h"
#include "vclui/Forms.h"
#include "vclui/Memo.h"

using namespace vcl;

namespace {

// Builds a form with a memo and a grid that holds a second memo, turns it into text, then reads
// the text into a new form and compares. The first form is destroyed before the reading starts, so
// what the second one shows came from the text. The searches in between check the text itself,
// above all that the grid's block opens before the inner memo's.
TEST(ControlFormFiles, AFormWithAMemoAndAGridRoundTrips) {
    std::string text;
    {
        TForm form(nullptr);
        form.SetName("Form1");
        form.SetCaption("Notes");
        auto* memo = new TMemo(&form);
        memo->SetName("Memo1");
        memo->SetParent(&form);
        memo->SetBounds(8, 8, 200, 60);
        memo->SetAlign(alTop);
        memo->Lines()->SetText("first\r\nit's second");
        memo->SetScrollBars(ssVertical);
        memo->SetWordWrap(false);
        memo->SetMaxLength(500);
        auto* grid = new TControlGrid(&form);
        grid->SetName("Grid1");
        grid->SetParent(&form);
        grid->SetRowCount(4);
        auto* inner = new TMemo(&form);
        inner->SetName("Memo2");
        // The form owns this memo, so FindComponent finds it there later, but its parent is the
        // grid's panel.
        inner->SetParent(grid->Panel());
        inner->SetReadOnly(true);
        inner->SetColor(clYellow);
        // The memo was parented first; moving the grid to 0 pushes it to 1, an order the text has
        // to carry.
        grid->SetTabOrder(0);
        text = FormToText(form);
    }
    // Children sit in their parents' blocks; the grid holds its panel's controls.
    EXPECT_NE(text.find("object Memo1: TMemo"), std::string::npos) << text;
    EXPECT_NE(text.find("ScrollBars = ssVertical"), std::string::npos) << text;
    EXPECT_NE(text.find("Lines.Strings = ("), std::string::npos) << text;
    const size_t gridAt = text.find("object Grid1: TControlGrid");
    const size_t innerAt = text.find("object Memo2: TMemo");
    // npos is the largest size_t, so without these asserts a missing Memo2 would pass the
    // comparison below.
    ASSERT_NE(gridAt, std::string::npos) << text;
    ASSERT_NE(innerAt, std::string::npos) << text;
    EXPECT_LT(gridAt, innerAt);

    TForm form(nullptr);
    FormFromText(text, form);
    EXPECT_EQ(form.Caption(), "Notes");
    auto* memo = dynamic_cast<TMemo*>(form.FindComponent("Memo1"));
    auto* grid = dynamic_cast<TControlGrid*>(form.FindComponent("Grid1"));
    auto* inner = dynamic_cast<TMemo*>(form.FindComponent("Memo2"));
    ASSERT_NE(memo, nullptr);
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(memo->Parent(), &form);
    EXPECT_EQ(memo->Align(), alTop);
    ASSERT_EQ(memo->Lines()->Count(), 2);
    EXPECT_EQ(memo->Lines()->Get(1), "it's second");
    EXPECT_EQ(memo->ScrollBars(), ssVertical);
    EXPECT_FALSE(memo->WordWrap());
    EXPECT_EQ(memo->MaxLength(), 500);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->TabOrder(), 0);
    EXPECT_EQ(memo->TabOrder(), 1);
    EXPECT_EQ(inner->Parent(), grid->Panel());
    EXPECT_TRUE(inner->ReadOnly());
    EXPECT_EQ(inner->Color(), clYellow);
    // Giving Memo2 a colour turned its ParentColor off; the panel was given none and still follows
    // its parent.
    EXPECT_FALSE(inner->ParentColor());
    EXPECT_TRUE(grid->Panel()->ParentColor());
}

}  // namespace
