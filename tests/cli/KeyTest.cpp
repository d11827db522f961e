// Locked data: the key from BREVIX_KEY, a key file or the terminal; wrong and missing keys.
#include <gtest/gtest.h>

#include "ToolRunner.h"
#include "core/Brevix.h"

using namespace cli_test;

namespace {
// The same text must appear for a wrong key and for no key at all. The extract check looks for it
// anywhere in the output, while the test and expand checks compare the whole error line.
const char* const kLocked = "File locked -- valid key required";
}

// Locks one file with a key given in hexadecimal, then opens it with the same number in decimal:
// 0xC0FFEE is 12648430, so the key counts as a number and not as the text typed.
TEST(Key, LockedArchiveOpensOnlyWithTheRightKey) {
    TempDir dir;
    WriteFile(dir / "secret.txt", SampleText(300));
    RunOptions keyed = InDir(dir.Path()).WithKey("0xC0FFEE");
    ASSERT_EQ(RunTool({"add", "locked.bvx", "secret.txt"}, keyed).Status, 0);

    // Runs without a key on purpose: the listing has to say that the entry is locked even to
    // someone who cannot open it.
    const RunResult list = RunTool({"list", "--json", "locked.bvx"}, InDir(dir.Path()));
    EXPECT_NE(list.Out.find("\"locked\": true"), std::string::npos) << list.Out;

    // The same key written in decimal opens it.
    RunOptions decimal = InDir(dir.Path()).WithKey("12648430");
    const RunResult print = RunTool({"print", "locked.bvx", "secret.txt"}, decimal);
    EXPECT_EQ(print.Status, 0) << print.Err;
    EXPECT_EQ(print.Out, SampleText(300));

    RunOptions wrong = InDir(dir.Path()).WithKey("12345");
    // The first round uses a wrong key and the second none; both must fail in the same way.
    for (const RunOptions& options : {wrong, InDir(dir.Path())}) {
        const RunResult extract = RunTool({"extract", "-C", "out", "-p", "locked.bvx"}, options);
        EXPECT_EQ(extract.Status, 1);
        EXPECT_NE(extract.Err.find(kLocked), std::string::npos) << extract.Err;
        // A refused entry must not leave a file, not even an empty one. The extraction with the
        // right key further down also depends on this, as it runs without -f and would refuse to
        // replace a leftover.
        EXPECT_FALSE(fs::exists(dir / "out" / "secret.txt"));
        const RunResult test = RunTool({"test", "locked.bvx"}, options);
        EXPECT_EQ(test.Status, 1);
        EXPECT_EQ(test.Err, std::string("brevix: locked.bvx: secret.txt: ") + kLocked + "\n");
    }
    const RunResult right = RunTool({"extract", "-C", "out", "-p", "locked.bvx"}, keyed);
    EXPECT_EQ(right.Status, 0) << right.Err;
    EXPECT_EQ(ReadFile(dir / "out" / "secret.txt"), SampleText(300));
}

TEST(Key, KeyFileLocksASingleStreamAndIsNeverPrinted) {
    TempDir dir;
    const std::string data = SampleText(200);
    WriteFile(dir / "in.txt", data);
    // The blanks before the number and the newline after it must not become part of the key: the
    // comparison with SetKey(987654321) below fails if they do.
    WriteFile(dir / "key", "  987654321\n");
    WriteFile(dir / "other-key", "987654322");
    RunOptions in = InDir(dir.Path());
    const RunResult packed = RunTool({"compress", "--key-file", "key", "in.txt", "-o", "in.bvx"}, in);
    ASSERT_EQ(packed.Status, 0) << packed.Err;
    // The expected bytes come from the component itself. As compress gets no -m here, equality
    // also fixes the default method as coLZH5.
    brevix::TBrevix component;
    component.SetKey(987654321);
    EXPECT_EQ(ReadFile(dir / "in.bvx"), component.CompressString(data, brevix::coLZH5));

    const RunResult wrong = RunTool({"expand", "--key-file", "other-key", "in.bvx", "-o", "out.txt"}, in);
    EXPECT_EQ(wrong.Status, 1);
    EXPECT_EQ(wrong.Err, std::string("brevix: in.bvx: ") + kLocked + "\n");
    EXPECT_FALSE(fs::exists(dir / "out.txt"));

    const RunResult right = RunTool({"expand", "--key-file", "key", "in.bvx", "-o", "-"}, in);
    EXPECT_EQ(right.Status, 0);
    EXPECT_EQ(right.Out, data);
    // Checks the failed run as well as the two good ones, since an error message is the likeliest
    // place for a key to slip out.
    for (const RunResult* r : {&packed, &wrong, &right}) EXPECT_EQ(r->Err.find("987654321"), std::string::npos);

    const RunResult missing = RunTool({"expand", "--key-file", "no-such-key", "in.bvx", "-o", "-"}, in);
    EXPECT_EQ(missing.Status, 1);
    // rfind with position 0 matches only at the very start, so the message must begin with the
    // name of the key file; the reason after it is left open.
    EXPECT_EQ(missing.Err.rfind("brevix: no-such-key: ", 0), 0u) << missing.Err;
}

// -k asks on the terminal without echo: twice when the key locks data, once to open it.
TEST(Key, AskedOnTheTerminalWithoutEcho) {
    TempDir dir;
    const std::string data = SampleText(100);
    WriteFile(dir / "in.txt", data);
    std::string screen;
    const int packed = RunOnTerminal({"compress", "-k", "in.txt", "-o", "in.bvx"}, dir.Path(),
                                     {{"Key: ", "31337"}, {"Key again: ", "31337"}}, screen);
    EXPECT_EQ(packed, 0) << screen;
    EXPECT_EQ(screen.find("31337"), std::string::npos) << screen;

    screen.clear();
    // The second answer differs in its last digit only. The run must end with status 2, not the 1
    // of a failed operation, and must write no output.
    const int differ = RunOnTerminal({"compress", "-k", "in.txt", "-o", "other.bvx"}, dir.Path(),
                                     {{"Key: ", "31337"}, {"Key again: ", "31338"}}, screen);
    EXPECT_EQ(differ, 2);
    EXPECT_NE(screen.find("the two keys differ"), std::string::npos) << screen;
    EXPECT_FALSE(fs::exists(dir / "other.bvx"));

    // Opening the file with the key supplied another way proves that the typed digits, and nothing
    // else such as the line end, became the key.
    const RunResult back = RunTool({"expand", "in.bvx", "-o", "-"}, InDir(dir.Path()).WithKey("31337"));
    EXPECT_EQ(back.Status, 0) << back.Err;
    EXPECT_EQ(back.Out, data);
}
