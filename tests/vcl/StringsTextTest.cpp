// The platform text form of string lists: CR LF after every line, any break read.
#include <gtest/gtest.h>

#include "support/MemoryIo.h"
#include "vcl/StringList.h"
#include "vcl/Streams.h"

using namespace vcl;

TEST(StringsText, ReadsEveryKindOfBreakAndWritesCrLf) {
    struct Case {
        std::string In;
        std::vector<std::string> Lines;
    };
    // A CR LF pair counts as one break, so the second pair in the fourth case yields an empty
    // line. A final break adds no line, and a zero byte is ordinary text.
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"a\nb\rc\r\n\r\nd", {"a", "b", "c", "", "d"}},
        {"\n", {""}},
        {std::string("nul\0inside\n", 11), {std::string("nul\0inside", 10)}},
    };
    for (const Case& c : cases) {
        TStringList list;
        list.SetText(c.In);
        // Stops here on a wrong count, because the loop below indexes the expected lines by the
        // list's own count.
        ASSERT_EQ(list.Count(), static_cast<int>(c.Lines.size())) << c.In;
        std::string expected;
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list[i], c.Lines[static_cast<size_t>(i)]);
            // Output ends every line, even if the input did not: "one" comes back with a CR LF
            // added.
            expected += c.Lines[static_cast<size_t>(i)] + "\r\n";
        }
        EXPECT_EQ(list.Text(), expected);
    }
}

TEST(StringsText, StreamsThroughTheBaseClass) {
    TStringList source{"first", "", "third"};
    TStrings& asBase = source;
    TMemoryStream m;
    m.WriteBuffer("head:", 5);
    asBase.SaveToStream(m);
    EXPECT_EQ(brevix::test::Contents(m), "head:first\r\n\r\nthird\r\n");

    // Loading reads from the stream's position to its end.
    m.SetPosition(5);
    // The old entry must disappear, as loading replaces the contents.
    TStringList loaded{"old"};
    static_cast<TStrings&>(loaded).LoadFromStream(m);
    EXPECT_EQ(loaded.Text(), source.Text());

    TStringList copy;
    copy.Assign(static_cast<const TPersistent&>(source));
    EXPECT_EQ(copy.Text(), source.Text());
}
