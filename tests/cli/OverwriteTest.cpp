// Existing files are replaced only on request (-f), kept on request (--keep), asked about on
// a terminal; compress and expand name their output as gzip does.
#include <gtest/gtest.h>

#include "ToolRunner.h"

using namespace cli_test;

TEST(Overwrite, ExtractReplacesOnlyWithForceAndKeepLeavesFiles) {
    TempDir dir;
    WriteFile(dir / "src" / "a.txt", "archived a\n");
    WriteFile(dir / "src" / "b.txt", "archived b\n");
    const RunOptions in = InDir(dir.Path());
    ASSERT_EQ(RunTool({"add", "-C", "src", "a.bvx", "."}, in).Status, 0);
    struct Case {
        // Inserted after "-C out" and before the archive name.
        std::vector<std::string> flags;
        int status;
        const char* a;  // a.txt afterwards; b.txt did not exist and is always written
        const char* says;
    };
    // Only the plain refusal gives status 1. Keeping a file because --keep asked for it is a
    // success, like replacing it with -f.
    const Case cases[] = {
        {{}, 1, "mine\n", "out/a.txt: not extracted: already exists; not replaced (-f replaces it)"},
        {{"--keep"}, 0, "mine\n", "kept out/a.txt as it was"},
        {{"-f"}, 0, "archived a\n", "extracted out/a.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // Each round starts with a.txt in place and b.txt absent. Without the removal, b.txt from
        // an earlier round would pass the last check even if this run had not written it.
        fs::remove_all(dir / "out");
        WriteFile(dir / "out" / "a.txt", "mine\n");
        std::vector<std::string> args{"extract", "-C", "out"};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        args.push_back("a.bvx");
        const RunResult result = RunTool(args, in);
        EXPECT_EQ(result.Status, c.status) << result.Err;
        EXPECT_NE(result.Err.find(c.says), std::string::npos) << result.Err;
        EXPECT_EQ(ReadFile(dir / "out" / "a.txt"), c.a);
        // Holds in the refused case too: status 1 for a.txt must not stop the entries after it
        // from being extracted.
        EXPECT_EQ(ReadFile(dir / "out" / "b.txt"), "archived b\n");
    }
}

// No -o is given in the compress runs, so the names are derived: data.txt becomes data.txt.bvx,
// and expand takes the ending off again. The steps build on each other, so their order matters.
TEST(Overwrite, CompressAndExpandNameTheirOutputAndGuardIt) {
    TempDir dir;
    const std::string data = SampleText(100);
    WriteFile(dir / "data.txt", data);
    const RunOptions in = InDir(dir.Path());

    ASSERT_EQ(RunTool({"compress", "data.txt"}, in).Status, 0);
    // Kept for the end of the test, where a forced run with another method must produce different
    // bytes.
    const std::string packed = ReadFile(dir / "data.txt.bvx");
    ASSERT_FALSE(packed.empty());

    // Neither output is replaced without -f; nothing else is touched.
    const RunResult again = RunTool({"compress", "data.txt"}, in);
    EXPECT_EQ(again.Status, 1);
    EXPECT_EQ(again.Err, "brevix: data.txt.bvx: already exists; not replaced (-f replaces it)\n");
    const RunResult over = RunTool({"expand", "data.txt.bvx"}, in);
    EXPECT_EQ(over.Status, 1);
    EXPECT_NE(over.Err.find("data.txt: already exists"), std::string::npos) << over.Err;
    EXPECT_EQ(ReadFile(dir / "data.txt"), data);

    // With the original gone, expand has nothing to refuse. It must leave data.txt.bvx in place,
    // because the forced expand below reads it again.
    fs::remove(dir / "data.txt");
    ASSERT_EQ(RunTool({"expand", "data.txt.bvx"}, in).Status, 0);
    EXPECT_EQ(ReadFile(dir / "data.txt"), data);
    // Different content makes the next comparison meaningful: data can only come back if -f really
    // replaced the file.
    WriteFile(dir / "data.txt", "other");
    EXPECT_EQ(RunTool({"expand", "-f", "data.txt.bvx"}, in).Status, 0);
    EXPECT_EQ(ReadFile(dir / "data.txt"), data);
    // Compressing with rle instead of the default method changes the output, so a difference from
    // packed shows that the old file was replaced.
    EXPECT_EQ(RunTool({"compress", "-f", "-m", "rle", "data.txt"}, in).Status, 0);
    EXPECT_NE(ReadFile(dir / "data.txt.bvx"), packed);
    // A device is written into as before, without asking.
    EXPECT_EQ(RunTool({"expand", "data.txt.bvx", "-o", "/dev/null"}, in).Status, 0);
}

TEST(Overwrite, OnATerminalTheToolAsks) {
    TempDir dir;
    WriteFile(dir / "src" / "a.txt", "archived\n");
    ASSERT_EQ(RunTool({"add", "-C", "src", "a.bvx", "a.txt"}, InDir(dir.Path())).Status, 0);
    // Both answers must end with status 0: a file the user chose to keep is not a failure, unlike
    // the refusal where nobody can be asked.
    for (const auto& [answer, expected] : {std::pair{"n", "mine\n"}, std::pair{"y", "archived\n"}}) {
        SCOPED_TRACE(answer);
        // Written anew for each answer, so that neither round depends on what the other left.
        WriteFile(dir / "a.txt", "mine\n");
        std::string screen;
        const int status =
            RunOnTerminal({"extract", "a.bvx"}, dir.Path(), {{"replace ./a.txt? [y/N]", answer}}, screen);
        EXPECT_EQ(status, 0) << screen;
        EXPECT_EQ(ReadFile(dir / "a.txt"), expected) << screen;
    }
}

// -p goes on past a directory it cannot create and names each failure.
TEST(Overwrite, ExtractGoesOnPastADirectoryItCannotCreate) {
    TempDir dir;
    WriteFile(dir / "src" / "blocked" / "one.txt", "one\n");
    WriteFile(dir / "src" / "free" / "two.txt", "two\n");
    WriteFile(dir / "src" / "z" / "blocked2" / "three.txt", "three\n");
    WriteFile(dir / "src" / "last.txt", "last\n");
    const RunOptions in = InDir(dir.Path());
    ASSERT_EQ(RunTool({"add", "-r", "-C", "src", "a.bvx", "."}, in).Status, 0);
    // A regular file stands where a directory is needed, so out/blocked/one.txt can have no
    // parent. The second obstacle lies one level deeper, under out/z, which can itself be used.
    WriteFile(dir / "out" / "blocked", "a file where a directory should go");
    WriteFile(dir / "out" / "z" / "blocked2", "another one");
    const RunResult result = RunTool({"extract", "-p", "-C", "out", "a.bvx"}, in);
    // The failures must show in the status even though other entries were extracted.
    EXPECT_EQ(result.Status, 1);
    EXPECT_NE(result.Err.find("out/blocked/one.txt: its directory cannot be created"), std::string::npos) << result.Err;
    EXPECT_NE(result.Err.find("out/z/blocked2/three.txt: its directory cannot be created"), std::string::npos)
        << result.Err;
    // In byte order free comes after blocked, so this file shows that extraction went on after the
    // first failure.
    EXPECT_EQ(ReadFile(dir / "out" / "free" / "two.txt"), "two\n");
    EXPECT_EQ(ReadFile(dir / "out" / "last.txt"), "last\n");
}
