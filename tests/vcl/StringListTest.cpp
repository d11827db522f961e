/*
 * Covers the list's order, lookup and copying, and its ownership of the objects attached to its
 * strings.
 */
#include <gtest/gtest.h>

#include "vcl/StringList.h"

using namespace vcl;

namespace {
// Counts live instances through a reference, so the counter must outlive every instance.
struct Tracked : TObject {
    explicit Tracked(int& alive) : alive(alive) { ++alive; }
    ~Tracked() override { --alive; }
    int& alive;
};
}  // namespace

TEST(StringList, KeepsOrderAndFindsIgnoringCase) {
    TStringList list{"b.txt", "A.TXT", "c"};
    list.Add("a.txt");
    EXPECT_EQ(list.Count(), 4);
    // Both "A.TXT" at 1 and "a.txt" at 3 match; the first wins.
    EXPECT_EQ(list.IndexOf("a.txt"), 1);
    EXPECT_EQ(list.IndexOf("missing"), -1);
    list.Delete(0);
    list.Insert(1, "mid");
    EXPECT_EQ(list[0], "A.TXT");
    EXPECT_EQ(list[1], "mid");
    EXPECT_THROW(list.Strings(9), Exception);

    TStringList copy;
    copy.Assign(list);
    copy.AddStrings(list);
    // Assign replaces and AddStrings appends: 4 + 4, with the second copy starting at index 4.
    EXPECT_EQ(copy.Count(), 8);
    EXPECT_EQ(copy[4], "A.TXT");
}

TEST(StringList, OwnsAttachedObjects) {
    int alive = 0;
    {
        TStringList list;
        list.AddObject("one", std::make_unique<Tracked>(alive));
        list.AddObject("two", std::make_unique<Tracked>(alive));
        list.Add("plain");
        EXPECT_EQ(alive, 2);
        EXPECT_EQ(list.Objects(2), nullptr);
        // Destroys only the attached object; its string stays, so the count remains 3.
        list.FreeObject(0);
        EXPECT_EQ(alive, 1);
        EXPECT_EQ(list.Count(), 3);
    }
    EXPECT_EQ(alive, 0);  // the rest died with the list
}
