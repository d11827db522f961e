// Anchors: the edges of its parent a control keeps its distance to as the parent is
// resized, and how a form file stores them.
#include <gtest/gtest.h>

#include "vcl/FormFiles.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/StdCtrls.h"

using namespace vcl;

namespace {

struct AnchorCase {
    const char* name;
    TAnchors anchors;
    TRect grown;  // the bounds of (20, 30, 100, 40) once the parent is 100 wider and 60 higher
};

const AnchorCase kCases[] = {
    {"left top", akLeft | akTop, Bounds(20, 30, 100, 40)},
    {"left top right", akLeft | akTop | akRight, Bounds(20, 30, 200, 40)},
    {"right bottom", akRight | akBottom, Bounds(120, 90, 100, 40)},
    {"all four", akLeft | akTop | akRight | akBottom, Bounds(20, 30, 200, 100)},
    {"none", 0, Bounds(70, 60, 100, 40)},
};

class Anchors : public vcltest::FormTest {};

// Resized by code before the window exists and by the window system once it is shown;
// shrinking back gives the first bounds again, without drift.
TEST_F(Anchors, ControlsKeepTheirDistanceToTheAnchoredEdges) {
    std::vector<TButton*> buttons;
    for (const AnchorCase& c : kCases) {
        auto* button = new TButton(Form.get());
        button->SetParent(Form.get());
        button->SetBounds(20, 30, 100, 40);
        button->SetAnchors(c.anchors);
        buttons.push_back(button);
    }
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        if (shown) ShowForm();
        auto resize = [&](int width, int height) {
            if (shown) {
                Form->Handle()->resize(width, height);
                QApplication::processEvents();
            } else {
                Form->SetBounds(0, 0, width, height);
            }
        };
        resize(500, 360);
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->BoundsRect(), kCases[i].grown) << kCases[i].name;
        resize(400, 300);
        for (size_t i = 0; i < buttons.size(); ++i)
            EXPECT_EQ(buttons[i]->BoundsRect(), Bounds(20, 30, 100, 40)) << kCases[i].name;
    }
    // Shrunk below its size, a stretching control ends at no width rather than less.
    Form->Handle()->resize(250, 300);
    QApplication::processEvents();
    EXPECT_EQ(buttons[1]->Width(), 0);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST(AnchorsInFormFiles, OnlyAnchorsOtherThanLeftAndTopAreStored) {
    std::string text;
    {
        TForm form(nullptr);
        form.SetName("Form1");
        form.SetBounds(0, 0, 300, 200);
        for (const char* name : {"Plain", "Stretched"}) {
            auto* label = new TLabel(&form);
            label->SetName(name);
            label->SetParent(&form);
        }
        static_cast<TControl*>(form.FindComponent("Stretched"))->SetAnchors(akLeft | akTop | akRight | akBottom);
        text = FormToText(form);
    }
    EXPECT_EQ(text.find("Anchors"), text.rfind("Anchors")) << text;
    EXPECT_NE(text.find("Anchors = [akLeft, akTop, akRight, akBottom]"), std::string::npos) << text;
    TForm form(nullptr);
    FormFromText(text, form);
    EXPECT_EQ(static_cast<TControl*>(form.FindComponent("Plain"))->Anchors(), kDefaultAnchors);
    auto* stretched = static_cast<TControl*>(form.FindComponent("Stretched"));
    EXPECT_EQ(stretched->Anchors(), akLeft | akTop | akRight | akBottom);
    const int width = stretched->Width();
    form.SetBounds(0, 0, 350, 200);
    EXPECT_EQ(stretched->Width(), width + 50);
}

}  // namespace
