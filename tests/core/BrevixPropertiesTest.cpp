/*
 * Checks that a TBrevix component survives being written as form text and read back. One form
 * holds a component with untouched settings and one with them set, and its text is compared
 * literally. That text is then loaded into a second form, whose values, event and own text must
 * match. Each form has its handler registered before the event is bound or the text that names it
 * is loaded.
 */
#include <gtest/gtest.h>

#include "core/Brevix.h"
#include "core/BrevixProperties.h"
#include "vcl/ClassRegistry.h"
#include "vcl/FormFiles.h"

using namespace brevix;

namespace {
class TOwnerForm : public vcl::TComponent {
public:
    VCL_CLASS_INFO
    TOwnerForm() : TComponent(nullptr) {}
};
// The name given here is the type in the text's first line, "object Form1: TOwnerForm".
const vcl::TClassInfo& TOwnerForm::StaticClassInfo() {
    static const vcl::TClassInfo info("TOwnerForm", &vcl::TComponent::StaticClassInfo(), {});
    return info;
}
}  // namespace

// The component is known by name as soon as the library is loaded. Its settings have no
// default and are always stored; TargetPath only when set, events by handler name.
TEST(BrevixProperties, StoredAndReadBack) {
    ASSERT_EQ(vcl::GetClass("TBrevix"), &TBrevix::StaticClassInfo());
    TOwnerForm form;
    form.SetName("Form1");
    form.RegisterHandler<TShowProgressEvent>("Brevix1ShowProgress", [](int32_t& p) { p = -1; });
    auto* fresh = new TBrevix(&form);
    fresh->SetName("Plain");
    auto* b = new TBrevix(&form);
    b->SetName("Brevix1");
    // Set without a trailing slash; the text and the copy both hold '/tmp/out/'.
    b->SetTargetPath("/tmp/out");
    b->SetMakeDirectories(true);
    b->SetKey(-5);
    b->SetAllowRootedNames(true);
    b->SetCompressionLevel(clNormal);
    vcl::BindEventHandler(*b, "OnShowProgress", form, "Brevix1ShowProgress");
    const std::string text = vcl::FormToText(form);
    EXPECT_EQ(text,
              "object Form1: TOwnerForm\n"
              "  object Plain: TBrevix\n"
              "    MakeDirectories = False\n"
              "    ExceptionOnFileError = False\n"
              "    Key = 0\n"
              "    CheckSpaceBeforeExpand = False\n"
              "  end\n"
              "  object Brevix1: TBrevix\n"
              "    OnShowProgress = Brevix1ShowProgress\n"
              "    TargetPath = '/tmp/out/'\n"
              "    MakeDirectories = True\n"
              "    ExceptionOnFileError = False\n"
              "    Key = -5\n"
              "    CheckSpaceBeforeExpand = False\n"
              "    AllowRootedNames = True\n"
              "    CompressionLevel = clNormal\n"
              "  end\n"
              "end\n");

    TOwnerForm copy;
    // Same name but a different effect: 7 at the end shows that the event reached this form's
    // handler, not the first form's, which sets -1.
    copy.RegisterHandler<TShowProgressEvent>("Brevix1ShowProgress", [](int32_t& p) { p = 7; });
    vcl::FormFromText(text, copy);
    auto* r = dynamic_cast<TBrevix*>(copy.FindComponent("Brevix1"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->TargetPath(), "/tmp/out/");
    EXPECT_EQ(r->Key(), -5);
    EXPECT_TRUE(r->MakeDirectories() && r->AllowRootedNames());
    EXPECT_EQ(r->CompressionLevel(), clNormal);
    int32_t percent = 0;
    r->OnShowProgress(percent);
    EXPECT_EQ(percent, 7);
    // The copy was never given a name in code, so equal text also shows that loading restored
    // Form1.
    EXPECT_EQ(vcl::FormToText(copy), text);

    ASSERT_EQ(CodingMethodNames().size(), 5u);
    EXPECT_EQ(CodingMethodNames()[coLZH5], "coLZH5");
    EXPECT_EQ(CodingMethodNames()[coCustom], "coCustom");
}
