// Masks, directory walks and the small path and list helpers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "ArchiveTestSupport.h"
#include "archive/FileLists.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;

// Checks name masks, directory listings, path strings and the replacement of an archive by its
// temporary file, partly through free functions and partly through a TBrevix component. Tests that
// touch the disk build their own tree in a TempDir; listings pass through Sorted first, because
// directories hand out names in no fixed order. Two tests change the current directory, which the
// whole process shares, and go back before they judge the outcome.
std::vector<std::string> Sorted(const vcl::TStringList& list) {
    std::vector<std::string> v;
    for (int i = 0; i < list.Count(); ++i) v.push_back(list[i]);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(FileMasks, MatchFileMaskFollowsThePartRules) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // The rows fit a split at the first dot: a.tar.gz has the extension tar.gz, which *.gz does
    // not match, while the dotless mask readme accepts any extension. A star may stand for no
    // characters (ab against ab*), but text after it in the same part does not match, so *x.txt
    // refuses ax.txt.
    const Case cases[] = {
        {"anything.txt", "*.*", true},
        {"noext", "*.*", true},
        {"noext", "*", true},
        {"readme", "readme", true},
        {"readme.txt", "readme", true},
        {"readme.tar.gz", "readme", true},
        {"a.tar.gz", "*.gz", false},
        {"notes", "*.txt", false},
        {"xray.txt", "x*.t?t", true},
        {"x.tat", "x*.t?t", true},
        {"xray.text", "x*.t?t", false},
        {"ax.txt", "*x.txt", false},
        {"ab", "ab*", true},
        {"abc.d", "ab*.d", true},
        {"ace", "a?e", true},
        {"acne", "a?e", false},
        {"READ.TXT", "read.txt", true},
        {"data12.bin", "data??.*", true},
        {"data1.bin", "data??.*", false},
        {".hidden", ".*", true},
        {"x", "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchFileMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
    EXPECT_TRUE(MatchNamePart("", "*"));
    EXPECT_TRUE(MatchNamePart("", ""));
}

TEST(FileLists, MatchingFilesListsPlainFilesFlatOrBelow) {
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    WriteFile(dir / "b", "b");
    WriteFile(dir / "sub/c.txt", "c");
    WriteFile(dir / "sub/deeper/d.TXT", "d");
    WriteFile(dir / "sub/e.dat", "e");
    WriteFile(dir / ".git/f.txt", "hidden directory");
    WriteFile(dir / "locked.txt", "read-only");
    MakeReadOnly(dir / "locked.txt");
    ASSERT_EQ(::symlink(".", (dir / "sub/loop").c_str()), 0);  // a walk into it would never end

    TBrevix component;
    vcl::TStringList list;
    component.GetMatchingFiles(&list, dir / "*.*");
    // locked.txt is missing because this call leaves read-only files out, and the directory sub
    // does not count as a file.
    EXPECT_EQ(Sorted(list), (std::vector<std::string>{dir / "a.txt", dir / "b"}));

    component.GetMatchingFiles(&list, dir / "*.txt/s");
    EXPECT_EQ(Sorted(list), (std::vector<std::string>{dir / "a.txt", dir / "sub/c.txt", dir / "sub/deeper/d.TXT"}));

    // The final true admits read-only files as well; without /s nothing below the top directory is
    // searched.
    component.GetAllFilesInDir(&list, dir.Path(), "*.txt", true);
    EXPECT_EQ(Sorted(list), (std::vector<std::string>{dir / "a.txt", dir / "locked.txt"}));

    // With every kind admitted, a matching directory is listed after its own contents.
    component.GetAllFilesInDir(&list, dir.Path().substr(0, dir.Path().size() - 1), "sub*/S", true);
    ASSERT_GE(list.Count(), 1);
    EXPECT_EQ(list[list.Count() - 1], dir / "sub");

    // An empty name leaves the list alone.
    component.GetMatchingFiles(&list, "");
    EXPECT_GE(list.Count(), 1);
}

TEST(FileLists, MaskWithoutPathSearchesTheCurrentDirectory) {
    TempDir dir;
    WriteFile(dir / "one.txt", "1");
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    TBrevix component;
    vcl::TStringList list;
    component.GetMatchingFiles(&list, "*.txt");
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_EQ(Sorted(list), std::vector<std::string>{"one.txt"});
}

TEST(FileLists, PathAndListHelpers) {
    EXPECT_EQ(StripDrive("D:\\DATA\\A.TXT"), "\\DATA\\A.TXT");
    EXPECT_EQ(StripDrive("D:A.TXT"), "A.TXT");
    // A drive with nothing behind it is kept whole; cutting it would leave an empty name.
    EXPECT_EQ(StripDrive("D:"), "D:");
    EXPECT_EQ(StripDrive("\\\\server\\share\\x"), "\\\\server\\share\\x");
    EXPECT_EQ(StripDrive("/home/x"), "/home/x");

    vcl::TStringList list{"Alpha.TXT", "beta"};
    EXPECT_TRUE(NameInList(list, "alpha.txt"));
    // Case is ignored but the whole name must agree, so alpha does not find Alpha.TXT.
    EXPECT_FALSE(NameInList(list, "alpha"));
    EXPECT_FALSE(NameInList(vcl::TStringList{}, "x"));

    TBrevix component;
    component.SetTargetPath("/out");
    EXPECT_EQ(component.TargetPath(), "/out/");
    // A separator is appended to a path that lacks one, but not to an empty path, which would
    // otherwise become the root directory.
    component.SetTargetPath("");
    EXPECT_EQ(component.TargetPath(), "");

    vcl::TStringList owned;
    owned.AddObject("x", std::make_unique<TArchiveEntryInfo>());
    owned.Add("y");
    component.FreeFileList(&owned);
    EXPECT_EQ(owned.Count(), 0);
    component.FreeFileList(nullptr);
}

TEST(FileLists, MakeDirectoryPathCreatesEveryMissingLevel) {
    TempDir dir;
    MakeDirectoryPath(dir / "b/e/");
    EXPECT_TRUE(DirectoryPresent(dir / "b"));
    EXPECT_TRUE(DirectoryPresent(dir / "b/e"));
    MakeDirectoryPath(dir / "b/e");  // present: nothing to do
    WriteFile(dir / "file", "not a directory");
    EXPECT_FALSE(DirectoryPresent(dir / "file"));
    // file is a plain file, so no directory can be made below it and the failure must surface as
    // an exception.
    EXPECT_THROW(MakeDirectoryPath(dir / "file/x/"), vcl::EInOutError);

    // Without drive letters a short relative name is an ordinary directory.
    char previous[4096];
    ASSERT_NE(::getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    MakeDirectoryPath("ab/");
    MakeDirectoryPath("/");
    // Taken before going back, because the relative name ab has to be resolved inside dir.
    const bool made = DirectoryPresent("ab");
    ASSERT_EQ(::chdir(previous), 0);
    EXPECT_TRUE(made);
}

TEST(FileLists, ReplaceWithTempKeepsTheNewContentsWhenTheRenameFails) {
    TempDir dir;
    WriteFile(dir / "a.arc", "old");
    WriteFile(dir / "a.$$$", "new");
    ReplaceWithTemp(dir / "a.arc", dir / "a.$$$");
    EXPECT_EQ(ReadFile(dir / "a.arc"), "new");
    EXPECT_FALSE(Exists(dir / "a.$$$"));

    WriteFile(dir / "b.$$$", "kept");
    ::mkdir((dir / "b.arc").c_str(), 0755);
    WriteFile(dir / "b.arc/inside", "a non-empty directory cannot be replaced");
    // No exception is expected here: the rename fails, the call returns, and the new contents stay
    // readable under the temporary name.
    ReplaceWithTemp(dir / "b.arc", dir / "b.$$$");
    EXPECT_EQ(ReadFile(dir / "b.$$$"), "kept");
    EXPECT_EQ(TempArchiveName("/x/a.arc"), "/x/a.$$$");
    // The dot in /x.d belongs to a directory, so the name has no extension to replace and .$$$ is
    // appended.
    EXPECT_EQ(TempArchiveName("/x.d/archive"), "/x.d/archive.$$$");
}

}  // namespace
}  // namespace brevix
