// Directory search with attribute filtering.
#include "vcl/FileSearch.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "support/TempDir.h"

namespace vcl {
namespace {

TEST(FileSearch, DeliversEntriesThatPassNameAndAttributeFilters) {
    const brevix::test::TempDir temp;
    const std::string dir = temp.Path().substr(0, temp.Path().size() - 1);
    std::ofstream(dir + "/a.txt") << "12345";
    std::ofstream(dir + "/b.dat") << "x";
    ::mkdir((dir + "/sub").c_str(), 0755);
    ::symlink("missing", (dir + "/dangling").c_str());

    // Collects the names into a set, since the order in which a directory lists its entries is not
    // fixed. FindClose runs even when FindFirst found nothing.
    auto names = [&](const std::string& pattern, int attr) {
        std::set<std::string> found;
        TSearchRec rec;
        for (int r = FindFirst(dir + "/" + pattern, attr, rec); r == 0; r = FindNext(rec)) found.insert(rec.Name);
        FindClose(rec);
        return found;
    };
    // "*.*" also matches names without a dot, such as "sub", and a link is listed although its
    // target is missing.
    EXPECT_EQ(names("*.*", faAnyFile), (std::set<std::string>{".", "..", "a.txt", "b.dat", "sub", "dangling"}));
    // With no attributes asked for, directories and the dangling link drop out, while ordinary
    // files still pass.
    EXPECT_EQ(names("*", 0), (std::set<std::string>{"a.txt", "b.dat"}));
    EXPECT_EQ(names("*.txt", faAnyFile), (std::set<std::string>{"a.txt"}));

    TSearchRec rec;
    ASSERT_EQ(FindFirst(dir + "/a.txt", faAnyFile, rec), 0);
    EXPECT_EQ(rec.Size, 5);
    EXPECT_EQ(rec.Attr, faArchive);
    // A pattern without wildcards names a single entry, so the search ends here.
    EXPECT_NE(FindNext(rec), 0);
    FindClose(rec);
    EXPECT_NE(FindFirst(dir + "/none/*.*", faAnyFile, rec), 0);
}

}  // namespace
}  // namespace vcl
