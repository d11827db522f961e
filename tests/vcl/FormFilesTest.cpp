/*
 * Exercises the text format of forms in both directions: trees built in code are written out, and
 * texts are read into a TTestForm and checked through its components, their events and the log
 * TGadget keeps. Reading creates the components under the root, resolves references once the text
 * has been read, and then runs Loaded; a failure must undo what was created. Handlers have to be
 * registered before a running form is read, whereas a designing form only keeps their names. The
 * log is shared by all gadgets, so the fixture empties it before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/FormFixtures.h"
#include "vcl/FormFiles.h"
#include "vcl/FormLexer_p.h"
#include "vcl/Streams.h"

using namespace vcl;
using namespace brevix::test;

namespace {

class FormFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test in the same process, so registering the classes again must do no
        // harm.
        RegisterFormFixtures();
        TGadget::Log().clear();
    }
};

// Gives nullptr both when no component has the name and when the one found is not a TGadget.
TGadget* Gadget(TComponent& root, const char* name) { return dynamic_cast<TGadget*>(root.FindComponent(name)); }

// Serves as input and as the exact text expected back, so indentation, property order and quoting
// all count. Source = G2 points forward to an object further down, and the caption mixes a doubled
// quote with #13#10 for the line break.
const char* const kTree =
    "object Form1: TTestForm\n"
    "  object G1: TGadget\n"
    "    Size = 3\n"
    "    Shared = True\n"
    "    Count = 200\n"
    "    Shape = shTriangle\n"
    "    Options = [goRed, goBlue]\n"
    "    Caption = 'It''s'#13#10'ok'\n"
    "    Ratio = 0.25\n"
    "    Source = G2\n"
    "    Look.Size = 12\n"
    "    Lines.Strings = (\n"
    "      'one'\n"
    "      'it''s')\n"
    "    OnChange = G1Change\n"
    "    object I1: TItem\n"
    "      Value = 7\n"
    "    end\n"
    "    object I2: TItem\n"
    "    end\n"
    "  end\n"
    "  object G2: TGadget\n"
    "    Shared = False\n"
    "  end\n"
    "end\n";

}  // namespace

// Built in code, written, read into a fresh root and written again: the same text. The
// defaults (G2, I2, Look.FaceName) are not written; Shared has no default and always is.
TEST_F(FormFiles, RoundTripOfASmallTree) {
    TTestForm form;
    form.SetName("Form1");
    // The name must be registered on the root before BindEventHandler below can tie OnChange to
    // it.
    form.RegisterHandler<TChangeEvent>("G1Change", [](int& v) { v = 1; });
    auto* g1 = new TGadget(&form);
    g1->SetName("G1");
    // The form owns the item, and SetGadget places it under G1; the writer nests it by that second
    // relation, not by owner.
    auto* i1 = new TItem(&form);
    i1->SetName("I1");
    i1->SetGadget(g1);
    i1->SetValue(7);
    auto* i2 = new TItem(&form);
    i2->SetName("I2");
    i2->SetGadget(g1);
    auto* g2 = new TGadget(&form);
    g2->SetName("G2");
    g1->SetSize(3);
    g1->SetShared(true);
    g1->SetCount(200);
    g1->SetShape(shTriangle);
    // Bits 0 and 2 are set, which the text spells as [goRed, goBlue].
    g1->SetOptions(0b101);
    g1->SetCaption("It's\r\nok");
    g1->SetRatio(0.25);
    g1->SetSource(g2);
    g1->Look().SetSize(12);
    g1->Lines().SetTexts({"one", "it's"});
    BindEventHandler(*g1, "OnChange", form, "G1Change");
    ASSERT_EQ(FormToText(form), kTree);

    TTestForm copy;
    int handled = 0;
    // Writes 42 where the first form's handler writes 1, so the value checked below proves that
    // the event was bound to the copy's own handler.
    copy.RegisterHandler<TChangeEvent>("G1Change", [&](int& v) {
        v = 42;
        ++handled;
    });
    FormFromText(kTree, copy);
    EXPECT_EQ(copy.Name(), "Form1");
    // G1, I1, I2 and G2: nested items count as the root's components too.
    ASSERT_EQ(copy.ComponentCount(), 4);
    TGadget* r1 = Gadget(copy, "G1");
    TGadget* r2 = Gadget(copy, "G2");
    ASSERT_TRUE(r1 && r2);
    EXPECT_EQ(r1->Source(), r2);
    EXPECT_EQ(r1->Caption(), "It's\r\nok");
    EXPECT_EQ(r1->Look().Size(), 12);
    EXPECT_EQ(r1->Look().FaceName(), "Sans");
    // I2 has nothing but default values, yet its empty block is written and read back as an item.
    ASSERT_EQ(r1->Items().size(), 2u);
    EXPECT_EQ(r1->Items()[0]->Value(), 7);
    EXPECT_EQ(r1->Items()[0]->Owner(), &copy);  // stored inside G1, owned by the root
    int value = 0;
    // Stops the test before an unbound event could be called.
    ASSERT_TRUE(r1->OnChange);
    r1->OnChange(value);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(FormToText(copy), kTree);

    // The same through a file.
    const std::string path = ::testing::TempDir() + "form-round-trip.txt";
    WriteFormFile(path, copy);
    TTestForm fromFile;
    // Not called here, but the read would fail without a handler of this name, since the root is
    // not designing.
    fromFile.RegisterHandler<TChangeEvent>("G1Change", [](int&) {});
    ReadFormFile(path, fromFile);
    EXPECT_EQ(FormToText(fromFile), kTree);
    std::remove(path.c_str());
}

// A form in design state runs no code: its handler names are kept without being bound
// (none is registered here) and written back as they were.
TEST_F(FormFiles, DesignStateKeepsHandlerNamesUnbound) {
    TTestForm form;
    // Has to come before the read, because the state of the root decides whether handler names are
    // looked up.
    form.SetDesigning(true);
    FormFromText(kTree, form);
    TGadget* g1 = Gadget(form, "G1");
    ASSERT_NE(g1, nullptr);
    EXPECT_FALSE(g1->OnChange);
    EXPECT_EQ(g1->EventHandlerName("OnChange"), "G1Change");
    EXPECT_EQ(FormToText(form), kTree);

    // Out of design state the name must name a registered handler.
    TTestForm running;
    // The same text fails here only because G1Change is not registered on this root.
    EXPECT_THROW(FormFromText(kTree, running), EReadError);
}

// Setters run while csLoading is set; a reference to a component further down the file
// is set after all are read; Loaded runs once per component, in reading order, when
// every reference is in place. Components read into a designing root are designing.
TEST_F(FormFiles, ForwardReferencesAndLoadedOrder) {
    TTestForm form;
    form.SetDesigning(true);
    FormFromText(
        "object F: TTestForm\n"
        "  object A: TGadget\n"
        "    Size = 1\n"
        "    Source = B\n"
        "  end\n"
        "  object B: TGadget\n"
        "    Size = 2\n"
        "    Source = A\n"
        "  end\n"
        "end\n",
        form);
    // Plain properties are set while the text is read, but both Source values wait until the end,
    // even B's, whose target A already existed. Only then does Loaded run, so A and B each see the
    // other in place although they refer to each other in a circle.
    EXPECT_EQ(TGadget::Log(),
              (std::vector<std::string>{"A:Size (loading)", "B:Size (loading)", "A:Source (loading)",
                                        "B:Source (loading)", "A:Loaded source=B", "B:Loaded source=A"}));
    // The loading flag must be gone from each component, while the designing flag taken from the
    // root stays.
    for (int i = 0; i < form.ComponentCount(); ++i) {
        EXPECT_FALSE(form.Components(i)->HasState(csLoading));
        EXPECT_TRUE(form.Components(i)->HasState(csDesigning));
    }
    EXPECT_FALSE(form.HasState(csLoading));
}

// Written values read back exactly; strings in every spelling the format allows.
TEST_F(FormFiles, ValuesAndQuoting) {
    // Control characters leave the quotes and become decimal codes, so a tab splits the text into
    // 'a'#9'b'. A quote is doubled, and the two UTF-8 bytes of an accented letter stay inside the
    // quotes as they are.
    const struct {
        std::string value;
        const char* quoted;
    } strings[] = {{"", "''"},           {"It's", "'It''s'"}, {"\r\n", "#13#10"},
                   {"a\tb", "'a'#9'b'"}, {"\x7f", "#127"},    {"caf\xc3\xa9", "'caf\xc3\xa9'"}};
    for (const auto& s : strings) {
        EXPECT_EQ(QuoteFormString(s.value), s.quoted);
        TTestForm form;
        // The whole form stands on one line: blanks are enough to separate the parts.
        FormFromText(std::string("object F: TTestForm object G: TGadget Caption = ") + s.quoted + " end end", form);
        EXPECT_EQ(Gadget(form, "G")->Caption(), s.value) << s.quoted;
    }
    // A byte-order mark before the text is skipped; anywhere else it stays an error.
    for (const std::string bom : {"\xEF\xBB\xBF", "\xEF\xBB\xBF\n"}) {
        TTestForm form;
        FormFromText(bom + "object F: TTestForm object G: TGadget Caption = 'x' end end", form);
        EXPECT_EQ(Gadget(form, "G")->Caption(), "x");
        vcl::TMemoryStream stream;
        const std::string text = bom + "object F: TTestForm object H: TGadget end end";
        stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
        // Writing leaves the position at the end, so the stream is rewound before it is read.
        stream.SetPosition(0);
        TTestForm streamed;
        ReadFormStream(stream, streamed);
        EXPECT_NE(streamed.FindComponent("H"), nullptr);
    }
    TTestForm twice;
    // Only the first mark stands at the start of the text; the second is ordinary input and is
    // refused.
    EXPECT_THROW(FormFromText("\xEF\xBB\xBF\xEF\xBB\xBFobject F: TTestForm end", twice), EReadError);
    // A plus sign joins strings across lines, and #$41 is hexadecimal for 65, the letter A. A code
    // that fits a byte gives that byte, so #233 is E9, while the larger #8364 is stored as the
    // three UTF-8 bytes of the euro sign.
    const struct {
        const char* text;
        const char* value;
    } spellings[] = {{"'ab' +\n 'cd'", "abcd"}, {"#$41'b'", "Ab"}, {"#233", "\xe9"}, {"#8364", "\xe2\x82\xac"}};
    for (const auto& s : spellings) {
        TTestForm form;
        FormFromText(std::string("object F: TTestForm object G: TGadget Caption = ") + s.text + " end end", form);
        EXPECT_EQ(Gadget(form, "G")->Caption(), s.value) << s.text;
    }

    // Covers a fraction with no exact binary form, a whole number, and very small and very large
    // magnitudes. The comparison is exact on purpose: the writer must give enough digits to
    // restore the same double.
    for (double d : {0.1, 3.0, -2.5e-10, 1e300, std::numeric_limits<double>::denorm_min()}) {
        TTestForm form;
        (new TGadget(&form))->SetName("G");
        Gadget(form, "G")->SetRatio(d);
        const std::string text = FormToText(form);
        TTestForm copy;
        FormFromText(text, copy);
        EXPECT_EQ(Gadget(copy, "G")->Ratio(), d) << text;
    }
    TTestForm form;
    (new TGadget(&form))->SetName("G");
    // The format has no spelling for a NaN, so the writer refuses it instead of producing text
    // that could not be read.
    Gadget(form, "G")->SetRatio(std::nan(""));
    EXPECT_THROW(FormToText(form), EWriteError);
}

// Every kind of bad input ends in an error that names the line and what was expected;
// the components read before it are freed and the root is no longer loading.
TEST_F(FormFiles, BadInputIsAClearError) {
    std::string deep = "object F: TTestForm\n";
    for (int i = 0; i < 200; ++i) deep += "object TItem\n";
    const struct {
        std::string text;
        bool classNotFound;
        const char* message;
    } cases[] = {
        {"object F: TTestForm\n object G: TGadget\n end\n object X: TNope\n end\nend", true,
         "Line 4: Class TNope not found"},
        {"object F: TTestForm\n object L: TLook\n end\nend", false, "Line 2: class TLook is not a component class"},
        {"object F: TGadget\nend", false, "Line 1: an object of class TTestForm expected but TGadget found"},
        {"object F: TTestForm\n object G: TGadget\n Colour = 1\n end\nend", false,
         "Line 3: unknown property Colour of class TGadget"},
        {"object F: TTestForm\n object G: TGadget\n Look.Weight = 1\n end\nend", false,
         "Line 3: unknown property Weight of class TLook"},
        {"object F: TTestForm\n object G: TGadget\n Size.X = 1\n end\nend", false,
         "Line 3: property Size of class TGadget has no properties"},
        {"object F: TTestForm\n object G: TGadget\n Look = 1\n end\nend", false, "Line 3: property Look is an object"},
        {"object F: TTestForm\n object G: TGadget\n Size = 'big'\n end\nend", false,
         "Line 3: invalid value for Size: an integer expected but a string found"},
        {"object F: TTestForm\n object G: TGadget\n Count = 256\n end\nend", false,
         "Line 3: invalid value for Count: an integer from 0 to 255 expected"},
        {"object F: TTestForm\n object G: TGadget\n Size = 99999999999999999999\n end\nend", false,
         "Line 3: number out of range"},
        {"object F: TTestForm\n object G: TGadget\n Shape = shOval\n end\nend", false,
         "Line 3: invalid value for Shape: one of shCircle, shSquare, shTriangle expected"},
        {"object F: TTestForm\n object G: TGadget\n Shared = 1\n end\nend", false,
         "Line 3: invalid value for Shared: True or False expected"},
        {"object F: TTestForm\n object G: TGadget\n Options = [goRed, goPink]\n end\nend", false,
         "Line 3: invalid value for Options: one of goRed"},
        {"object F: TTestForm\n object G: TGadget\n Lines.Strings = ( 1 )\n end\nend", false,
         "Line 3: string or ')' expected"},
        {"object F: TTestForm\n object G: TGadget\n Source = Nobody\n end\nend", false,
         "Line 3: unresolved reference to Nobody in Source"},
        {"object F: TTestForm\n object G: TGadget\n Source = I\n end\n object I: TItem\n end\nend", false,
         "Line 3: invalid value for Source: a TGadget expected but I is a TItem"},
        {"object F: TTestForm\n object G: TGadget\n Caption = 'abc\n end\nend", false, "Line 3: unterminated string"},
        {"object F: TTestForm\n object G: TGadget\n Caption = 'a' +\n end\nend", false,
         "Line 4: string expected after '+'"},
        {"object F: TTestForm\n object G: TGadget\n Size = 1\n", false,
         "Line 4: 'end' of object G (line 2) expected but end of file found"},
        {"object F: TTestForm\n object G: TGadget\n end\n object G: TGadget\n end\nend", false,
         "Line 4: a component named G already exists"},
        {"object F: TTestForm\n object F: TGadget\n end\nend", false, "Line 2: a component named F already exists"},
        {"object F: TTestForm\n object G: TGadget\n Name = 'f'\n end\nend", false,
         "Line 3: a component named f already exists"},
        {"object F: TTestForm\n object G: TGadget\n Name = 'a b'\n end\nend", false,
         "Line 3: 'a b' is not a valid component name"},
        {"object F: TTestForm\n object G: TGadget\n OnChange = Nope\n end\nend", false,
         "Line 3: no handler named Nope for OnChange"},
        {"object F: TTestForm\n object G: TGadget\n OnChange = Wrong\n end\nend", false,
         "Line 3: handler Wrong does not fit OnChange"},
        {"object F: TTestForm\n object G: TGadget\n Size = @\n end\nend", false, "Line 3: invalid character '@'"},
        {"object F: TTestForm\n object G: TGadget\n Size = {00}\n end\nend", false,
         "Line 3: binary values and collections are not supported"},
        {"object F: TTestForm\nend\nend", false, "Line 3: end of file expected but 'end' found"},
        {"object F: TTestForm\n inherited G: TGadget\n end\nend", false,
         "Line 2: inherited and inline objects are not supported"},
        {"", false, "Line 1: 'object' expected but end of file found"},
        {deep, false, "Line 102: objects nested too deeply"},
    };
    for (const auto& c : cases) {
        TTestForm form;
        // Takes no argument, unlike the handler OnChange wants, so the case that names Wrong finds
        // a handler but one of the wrong type.
        form.RegisterHandler<std::function<void()>>("Wrong", [] {});
        try {
            FormFromText(c.text, form);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const EClassNotFound& e) {
            // The flag checks which exception type was raised, which the message alone would not
            // show.
            EXPECT_TRUE(c.classNotFound) << e.Message();
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        } catch (const EReadError& e) {
            EXPECT_FALSE(c.classNotFound) << e.Message();
            EXPECT_NE(e.Message().find(c.message), std::string::npos) << e.Message();
        }
        // Many cases fail after G has been created, so a count of zero shows that the reader freed
        // it.
        EXPECT_EQ(form.ComponentCount(), 0) << c.message;
        EXPECT_FALSE(form.HasState(csLoading) || form.HasState(csReading)) << c.message;
    }
}

// A component that existed before the read keeps its place; only what the read created
// goes when it fails, including components that referred to the existing one.
TEST_F(FormFiles, FailedReadLeavesExistingComponents) {
    TTestForm form;
    auto* kept = new TGadget(&form);
    kept->SetName("Kept");
    EXPECT_THROW(
        FormFromText("object F: TTestForm\n object A: TGadget\n Source = Kept\n end\n object B: TNope\n end\nend",
                     form),
        EClassNotFound);
    ASSERT_EQ(form.ComponentCount(), 1);
    EXPECT_EQ(form.Components(0), kept);
}

// A component that two blocks claim (a faulty GetChildren) is written once, so the file
// still reads back.
TEST_F(FormFiles, ComponentClaimedTwiceIsWrittenOnce) {
    TTestForm form;
    auto* g1 = new TGadget(&form);
    g1->SetName("G1");
    auto* g2 = new TGadget(&form);
    g2->SetName("G2");
    auto* item = new TItem(&form);
    item->SetName("I");
    item->SetGadget(g1);
    // Goes round SetGadget, so the item still has G1 as its gadget while G2 lists it as well.
    g2->Items().push_back(item);
    const std::string text = FormToText(form);
    // Takes the false entry out again before the components are destroyed, leaving the item listed
    // only where SetGadget put it.
    g2->Items().clear();
    // The first and last occurrence coincide when the item is written once. They would also agree
    // if it were absent, which the count of three below rules out: G1, G2 and I.
    EXPECT_EQ(text.find("object I:"), text.rfind("object I:"));
    TTestForm copy;
    FormFromText(text, copy);
    EXPECT_EQ(copy.ComponentCount(), 3);
}
