// Masks that select entries, messages that say what to run instead, attribute names in
// JSON, and one progress bar for a whole operation.
#include <gtest/gtest.h>

#include "ToolRunner.h"

using namespace cli_test;

namespace {

// Five files, a number the delete check below relies on. B.TXT tests letter case and also order,
// as 'B' sorts before 'a' in bytes; sub/d.txt and top.txt show whether a mask strays into another
// directory.
struct Tree {
    explicit Tree(const fs::path& root) {
        WriteFile(root / "doc" / "a.txt", "doc a\n");
        WriteFile(root / "doc" / "B.TXT", "doc b\n");
        WriteFile(root / "doc" / "c.md", "doc c\n");
        WriteFile(root / "doc" / "sub" / "d.txt", "doc sub d\n");
        WriteFile(root / "top.txt", "top\n");
    }
};

}  // namespace

// The component's wildcard rules: the mask's last part against the name's last part, in the
// mask's own directory only, letter case ignored.
TEST(Selection, MasksSelectEntriesForEveryCommand) {
    TempDir dir;
    const Tree tree(dir / "src");
    const RunOptions in = InDir(dir.Path());
    // Because of -C src and ".", entries are stored as doc/a.txt and not src/doc/a.txt, which is
    // what the masks are written against.
    ASSERT_EQ(RunTool({"add", "-q", "-r", "-C", "src", "a.bvx", "."}, in).Status, 0);
    struct Case {
        std::string mask;
        std::vector<std::string> selected;  // in stored order (add walks in byte order)
    };
    const Case cases[] = {
        {"doc/*.txt", {"doc/B.TXT", "doc/a.txt"}},
        {"DOC/?.*", {"doc/B.TXT", "doc/a.txt", "doc/c.md"}},
        {"*.txt", {"top.txt"}},
        {"doc/sub/*", {"doc/sub/d.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const RunResult list = RunTool({"list", "a.bvx", c.mask}, in);
        EXPECT_EQ(list.Status, 0) << list.Err;
        EXPECT_NE(list.Out.find(std::to_string(c.selected.size()) + (c.selected.size() == 1 ? " entry" : " entries")),
                  std::string::npos)
            << list.Out;

        std::string expected;
        for (const std::string& name : c.selected) expected += ReadFile(dir / "src" / name);
        EXPECT_EQ(RunTool({"print", "a.bvx", c.mask}, in).Out, expected);

        fs::remove_all(dir / "out");
        fs::create_directories(dir / "out");
        ASSERT_EQ(RunTool({"extract", "-q", "-p", "-C", "out", "a.bvx", c.mask}, in).Status, 0);
        size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(dir / "out")) files += entry.is_regular_file();
        EXPECT_EQ(files, c.selected.size());
        for (const std::string& name : c.selected) EXPECT_TRUE(fs::exists(dir / "out" / name)) << name;

        // The deletion works on a copy, so a.bvx keeps its five entries for the next mask.
        fs::copy_file(dir / "a.bvx", dir / "d.bvx", fs::copy_options::overwrite_existing);
        ASSERT_EQ(RunTool({"delete", "-q", "d.bvx", c.mask}, in).Status, 0);
        EXPECT_NE(RunTool({"list", "d.bvx"}, in).Out.find(std::to_string(5 - c.selected.size()) + " entr"),
                  std::string::npos);
    }
    const RunResult none = RunTool({"list", "a.bvx", "doc/*.cpp"}, in);
    // A mask that selects nothing is an error, not an empty listing, and the message names the
    // archive and then the mask.
    EXPECT_EQ(none.Status, 1);
    EXPECT_NE(none.Err.find("brevix: a.bvx: doc/*.cpp: no entries match"), std::string::npos) << none.Err;
}

// Each names the file, says what it is and what to run, and keeps the component's message.
TEST(Selection, MessagesSayWhatToRunInstead) {
    TempDir dir;
    WriteFile(dir / "data.txt", SampleText(20));
    fs::create_directories(dir / "folder");
    const RunOptions in = InDir(dir.Path());
    ASSERT_EQ(RunTool({"compress", "data.txt", "-o", "single.bvx"}, in).Status, 0);
    ASSERT_EQ(RunTool({"add", "archive.bvx", "data.txt"}, in).Status, 0);
    struct Case {
        std::vector<std::string> args;
        // Compared with the start of the message only, so a case may stop early.
        const char* says;
    };
    // Shared by list, extract and test, which must give the same advice. The component's own words
    // follow in parentheses.
    const char* single =
        "brevix: single.bvx: is a single compressed stream, not an archive: use 'brevix expand "
        "single.bvx' (Archive type must be caMulti)";
    // Writes to /dev/full fail as on a full disk, so that case needs no disk to be filled. Its
    // text ends at the opening parenthesis because the system's reason follows.
    const Case cases[] = {
        {{"list", "single.bvx"}, single},
        {{"extract", "single.bvx"}, single},
        {{"test", "single.bvx"}, single},
        {{"expand", "archive.bvx", "-o", "out"},
         "brevix: archive.bvx: is an archive of files, not a single stream: use 'brevix list', 'brevix extract' or "
         "'brevix test' (Expand can't handle caMulti archive type in compressed header)"},
        {{"compress", "folder"},
         "brevix: folder: is a directory: to pack a directory use 'brevix add -r ARCHIVE.bvx folder'"},
        {{"compress", "data.txt", "-o", "/dev/full"}, "brevix: /dev/full: cannot be written, the disk may be full ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const RunResult result = RunTool(c.args, in);
        EXPECT_EQ(result.Status, 1);
        EXPECT_EQ(result.Err.rfind(c.says, 0), 0u) << result.Err;
        // The first newline must be the last character, so the message is exactly one line. On
        // empty output both sides would be npos and agree, so this relies on the prefix check
        // before it.
        EXPECT_EQ(result.Err.find('\n'), result.Err.size() - 1) << result.Err;
    }
    // The refused commands must not leave an output behind, neither the one named with -o nor the
    // one compress would have derived from "folder".
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "folder.bvx"));

    // Something in the place of the usual rebuild file neither stops an update nor appears
    // in what the tool says: the archive is rebuilt under another name.
    fs::create_directories(dir / "archive.$$$" / "in-the-way");
    // The obstacle is a directory with something in it, so it cannot be removed or replaced as a
    // plain file could. It must still be there after the update.
    const RunResult add = RunTool({"add", "archive.bvx", "data.txt"}, in);
    EXPECT_EQ(add.Status, 0) << add.Err;
    EXPECT_EQ(add.Err.find("$$$"), std::string::npos) << add.Err;
    EXPECT_TRUE(fs::exists(dir / "archive.$$$" / "in-the-way"));
}

TEST(Selection, JsonNamesTheAttributes) {
    TempDir dir;
    WriteFile(dir / "plain.txt", "plain\n");
    WriteFile(dir / "frozen.txt", "frozen\n");
    // Taking away write permission is what makes the entry readonly; the owner can still read the
    // file, which add needs.
    fs::permissions(dir / "frozen.txt", fs::perms::owner_read);
    const RunOptions in = InDir(dir.Path());
    ASSERT_EQ(RunTool({"add", "a.bvx", "plain.txt", "frozen.txt"}, in).Status, 0);
    const RunResult json = RunTool({"list", "--json", "a.bvx"}, in);
    // The number is a sum of flags: 32 is archive and 1 is readonly, so plain.txt shows 32 and
    // frozen.txt 32 + 1 = 33.
    EXPECT_NE(json.Out.find("\"attributes\": 32, \"attribute_names\": [\"archive\"]"), std::string::npos) << json.Out;
    EXPECT_NE(json.Out.find("\"attributes\": 33, \"attribute_names\": [\"readonly\", \"archive\"]"), std::string::npos)
        << json.Out;
}

// The bar counts the bytes of all files: it never falls back to 0% between files.
TEST(Selection, OneProgressBarForTheWholeOperation) {
    TempDir dir;
    for (const char* name : {"one.txt", "two.txt", "three.txt"}) WriteFile(dir / "m" / name, SampleText(6000));
    const RunResult add = RunTool({"add", "-m", "rle", "a.bvx", "m"}, InDir(dir.Path()).ErrOnTerminal());
    ASSERT_EQ(add.Status, 0) << add.Err;
    std::vector<int> shown;
    // Collects each percentage drawn, in order, from the three characters before the sign: " 40"
    // gives 40, as stoi skips leading blanks. The test on at keeps the subtraction from going
    // below zero.
    for (size_t at = add.Err.find("%"); at != std::string::npos; at = add.Err.find("%", at + 1))
        if (at >= 3) shown.push_back(std::stoi(add.Err.substr(at - 3, 3)));
    // Several figures are needed for the comparison to mean anything, and front() and back() below
    // must not be called on an empty vector.
    ASSERT_GT(shown.size(), 3u) << add.Err;
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i], shown[i - 1]) << add.Err;
    EXPECT_EQ(shown.back(), 100);
    // The three files are equal in size, so each is about 33% of the whole. A bar that counted
    // only the current file could already stand far higher at the first figure.
    EXPECT_LT(shown.front(), 40);
}
