/*
 * Pins path splitting, ASCII case folding and the tick counter to small fixed cases.
 */
#include <gtest/gtest.h>

#include "vcl/FileRoutines.h"
#include "vcl/OsServices.h"

using namespace vcl;

TEST(FileRoutines, PathsAndExtensions) {
    struct Case {
        const char *name, *ext, *changed;
    };
    // Only a dot after the last slash starts an extension, so "/a.d/b" gains one, and "x.tar.gz"
    // loses just ".gz".
    for (const Case& k : {Case{"/a/b.zip", ".$$$", "/a/b.$$$"}, Case{"/a/b", ".$$$", "/a/b.$$$"},
                          Case{"/a.d/b", ".$$$", "/a.d/b.$$$"}, Case{"x.tar.gz", ".bvx", "x.tar.bvx"}})
        EXPECT_EQ(ChangeFileExt(k.name, k.ext), k.changed);
    EXPECT_EQ(ExtractFilePath("/usr/lib/x.so"), "/usr/lib/");
    EXPECT_EQ(ExtractFileName("/usr/lib/x.so"), "x.so");
    EXPECT_EQ(ExtractFilePath("x.so"), "");
}

TEST(FileRoutines, CaseInsensitiveOverAsciiOnly) {
    EXPECT_EQ(CompareText("ReadMe.TXT", "readme.txt"), 0);
    EXPECT_LT(CompareText("a", "B"), 0);
    EXPECT_GT(CompareText("ab", "A"), 0);
    EXPECT_NE(CompareText("\xC3\x84", "\xC3\xA4"), 0);  // non-ASCII letters are not folded
    EXPECT_EQ(UpperCase("a\xE4z"), "A\xE4Z");
}

TEST(OsServices, TicksMoveForward) {
    const uint32_t before = GetTickCount();
    Sleep(5);
    Sleep(0);
    // Unsigned subtraction stays right when the counter wraps; 4 instead of 5 allows for a partly
    // elapsed tick.
    EXPECT_GE(static_cast<uint32_t>(GetTickCount() - before), 4u);
}
