// What add stores and what it leaves out: names outside the working directory, colons and
// backslashes in Linux names, dot-files, links, --exclude and -u.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>

#include "ToolRunner.h"

using namespace cli_test;

namespace {

// Checks which names add puts into an archive, which files it passes over, and what it reports
// about both. Each test builds a small tree in a TempDir, runs add there, and reads the archive
// back with list, print or extract, so a stored name is judged by how the tool itself finds it
// again. Listings show entry names with backslashes, while print accepts the same names with
// forward slashes. ListNames returns only the listing's text, so a failed list shows up as a
// missing name in the caller's checks.
std::string ListNames(const fs::path& dir, const std::string& archive) {
    return RunTool({"list", archive}, InDir(dir)).Out;
}

}  // namespace

// A name stored as typed must come back through extract and print: nothing above the
// current directory, no root, and a colon is part of the name.
TEST(StoredNames, ParentsAndRootAreTakenOffAndAColonIsKept) {
    TempDir dir;
    WriteFile(dir / "m" / "top.txt", "top\n");
    WriteFile(dir / "m" / "c:d.txt", "colon\n");
    WriteFile(dir / "m" / "next.txt", "next\n");
    // The tool runs in w, a sibling of m, so every operand has to leave the working directory
    // through '..' or an absolute path.
    const fs::path work = dir / "w";
    fs::create_directories(work);
    struct Case {
        std::vector<std::string> operands;
        std::string stored;  // an entry name to find with print
        std::string content;
        const char* notice;  // once, however many files it applies to
    };
    // The absolute path depends on where the temporary directory lies, so the expected entry name
    // is computed: the same path without its first character, the root slash.
    const std::string absolute = (dir / "m" / "top.txt").string();
    const Case cases[] = {
        {{"../m/top.txt"}, "m/top.txt", "top\n", "removing leading '../' from stored names"},
        {{absolute}, absolute.substr(1), "top\n", "removing leading '/' from stored names"},
        {{"../m/sub/../top.txt"}, "top.txt", "top\n", "removing leading '../m/sub/../' from stored names"},
        {{"../m/c:d.txt", "../m/next.txt"}, "m/c:d.txt", "colon\n", "removing leading '../'"},
    };
    // The operand ../m/sub/../top.txt passes through sub, so the system can resolve it only if
    // that directory exists.
    fs::create_directories(dir / "m" / "sub");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Each case starts a new archive, so entries from an earlier case cannot satisfy its print
        // or extract.
        fs::remove(work / "a.bvx");
        std::vector<std::string> args{"add", "a.bvx"};
        args.insert(args.end(), c.operands.begin(), c.operands.end());
        const RunResult add = RunTool(args, InDir(work));
        EXPECT_EQ(add.Status, 0) << add.Err;
        EXPECT_EQ(add.Err.find("cannot be read"), std::string::npos) << add.Err;
        const size_t notice = add.Err.find(c.notice);
        EXPECT_NE(notice, std::string::npos) << add.Err;
        // The last case adds two files that both lose '../', yet the notice may appear only once.
        // If it is missing altogether, notice + 1 wraps to 0 and the search repeats from the
        // start, so only the check above fails.
        EXPECT_EQ(add.Err.find(c.notice, notice + 1), std::string::npos) << add.Err;
        const RunResult print = RunTool({"print", "a.bvx", c.stored}, InDir(work));
        EXPECT_EQ(print.Status, 0) << print.Err;
        EXPECT_EQ(print.Out, c.content);
        // The same name extracts below the current directory.
        fs::remove_all(work / "out");
        fs::create_directories(work / "out");
        EXPECT_EQ(RunTool({"extract", "-p", "-C", "out", "a.bvx"}, InDir(work)).Status, 0);
        // This path also relies on the stored name being relative: joining a path that starts with
        // '/' would discard work / "out" and read the original file.
        EXPECT_EQ(ReadFile(work / "out" / c.stored), c.content);
    }
    // The archive left over from the loop is the last case's, the only one that also added
    // next.txt.
    EXPECT_NE(ListNames(work, "a.bvx").find("m\\next.txt"), std::string::npos);
}

TEST(StoredNames, BackslashInAFileNameIsWarnedAbout) {
    TempDir dir;
    WriteFile(dir / "a\\b.txt", "slash\n");
    const RunResult add = RunTool({"add", "a.bvx", "a\\b.txt"}, InDir(dir.Path()));
    EXPECT_EQ(add.Status, 0) << add.Err;
    EXPECT_NE(add.Err.find("warning: a\\b.txt: the '\\' in this name becomes a directory separator"), std::string::npos)
        << add.Err;
    // With -q the same add must stay silent, the warning included.
    EXPECT_EQ(RunTool({"add", "-q", "b.bvx", "a\\b.txt"}, InDir(dir.Path())).Err, "");
}

// Walks take dot-files as tar does, and name and count whatever they cannot take.
TEST(DirectoryWalk, DotFilesAreTakenAndSkippedItemsNamed) {
    TempDir dir;
    WriteFile(dir / "m" / "plain.txt", "plain\n");
    WriteFile(dir / "m" / ".hidden", "hidden\n");
    WriteFile(dir / "m" / ".git" / "config", "config\n");
    WriteFile(dir / "m" / "sub" / "deep.txt", "deep\n");
    fs::create_directory_symlink("sub", dir / "m" / "linkdir");
    fs::create_symlink("nowhere", dir / "m" / "dangling");
    fs::create_symlink("plain.txt", dir / "m" / "linkfile");
    // Opening a fifo for reading normally blocks until a writer appears, so add has to recognise
    // it by its type instead of trying to read it.
    ASSERT_EQ(mkfifo((dir / "m" / "fifo").c_str(), 0600), 0);
    const RunOptions in = InDir(dir.Path());

    // -C m moves only the walk: stored names start below m, while a.bvx is still created in the
    // working directory, where ListNames looks for it.
    const RunResult add = RunTool({"add", "-r", "-C", "m", "a.bvx", "."}, in);
    EXPECT_EQ(add.Status, 0) << add.Err;
    const std::string list = ListNames(dir.Path(), "a.bvx");
    for (const char* name : {".hidden", ".git\\config", "plain.txt", "sub\\deep.txt", "linkfile"})
        EXPECT_NE(list.find(name), std::string::npos) << name << "\n" << list;
    // Five files are taken: plain.txt, .hidden, .git/config, sub/deep.txt and linkfile, the link
    // to a regular file. The two other links and the fifo make up the 3 skipped items.
    EXPECT_NE(list.find("5 entries"), std::string::npos) << list;
    for (const char* skipped :
         {"m/dangling: is a dangling link", "m/linkdir: is a link to a directory", "m/fifo: is not a regular file"})
        EXPECT_NE(add.Err.find("skipped " + std::string(skipped)), std::string::npos) << skipped << "\n" << add.Err;
    EXPECT_NE(add.Err.find("5 files added, 3 items skipped (named above)"), std::string::npos) << add.Err;
    EXPECT_EQ(RunTool({"add", "-q", "-r", "-C", "m", "q.bvx", "."}, in).Err, "");

    // Without -r a sub-directory is named too; the mask '.*' finds the dot-files.
    const RunResult flat = RunTool({"add", "b.bvx", "m/.*"}, in);
    EXPECT_EQ(flat.Status, 0) << flat.Err;
    // RunTool starts no shell, so the tool itself expands m/.* here. It matches .hidden and .git;
    // the directory is only named, which leaves one entry.
    EXPECT_NE(flat.Err.find("skipped m/.git: is a directory (-r walks into it)"), std::string::npos) << flat.Err;
    const std::string dots = ListNames(dir.Path(), "b.bvx");
    EXPECT_NE(dots.find("m\\.hidden"), std::string::npos) << dots;
    EXPECT_NE(dots.find("1 entry"), std::string::npos) << dots;
}

TEST(DirectoryWalk, ExcludeAndUpdateLeaveFilesOut) {
    TempDir dir;
    WriteFile(dir / "m" / "keep.txt", "keep\n");
    WriteFile(dir / "m" / "drop.o", "object\n");
    WriteFile(dir / "m" / ".git" / "config", "config\n");
    WriteFile(dir / "m" / "sub" / "drop.txt", "sub\n");
    const RunOptions in = InDir(dir.Path());
    const RunResult add =
        RunTool({"add", "-r", "--exclude", "*.o", "--exclude=.git", "--exclude", "m/sub/*.txt", "a.bvx", "m"}, in);
    EXPECT_EQ(add.Status, 0) << add.Err;
    const std::string list = ListNames(dir.Path(), "a.bvx");
    EXPECT_NE(list.find("m\\keep.txt"), std::string::npos) << list;
    EXPECT_NE(list.find("1 entry"), std::string::npos) << list;
    EXPECT_NE(add.Err.find("1 file added, 3 excluded"), std::string::npos) << add.Err;

    // -u: a file newer than its entry is taken again, an unchanged one is not.
    WriteFile(dir / "m" / "new.txt", "new\n");
    ASSERT_EQ(RunTool({"add", "a.bvx", "m/new.txt"}, in).Status, 0);
    WriteFile(dir / "m" / "keep.txt", "changed\n");
    // The rewrite follows the first add within moments, so its time might not differ from the
    // entry's at the precision compared. An hour's shift makes the file clearly newer.
    fs::last_write_time(dir / "m" / "keep.txt", fs::last_write_time(dir / "m" / "keep.txt") + std::chrono::hours(1));
    const RunResult update = RunTool({"add", "-u", "a.bvx", "m/keep.txt", "m/new.txt"}, in);
    EXPECT_EQ(update.Status, 0) << update.Err;
    EXPECT_NE(update.Err.find("added m\\keep.txt"), std::string::npos) << update.Err;
    EXPECT_EQ(update.Err.find("added m\\new.txt"), std::string::npos) << update.Err;
    EXPECT_NE(update.Err.find("1 file added, 1 up to date"), std::string::npos) << update.Err;
    // Shows that the update replaced the entry's content and did not merely report it as added.
    EXPECT_EQ(RunTool({"print", "a.bvx", "m/keep.txt"}, in).Out, "changed\n");
}
