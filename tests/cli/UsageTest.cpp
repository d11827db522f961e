// Command lines the tool cannot carry out: exit status 2, a message, nothing else done.
#include <gtest/gtest.h>

#include "ToolRunner.h"

using namespace cli_test;

// Runs the tool with command lines and keys it must refuse, then with the help and version options
// it must answer. A refusal means status 2, while a file or data problem met during the work gives
// status 1 in the other tests, so the two kinds stay distinguishable for scripts. The refusal
// tests use a TempDir holding a valid input file, which leaves the command line or the key as the
// reason for failing. Messages are matched by fragments, so their remaining wording can change
// freely.
TEST(Usage, MistakesExitWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // For -j the values lie just outside the range of 1 to 256 (0 and 257) or have trailing text
    // (4x), and come in separate, attached and --jobs= form. Options that are valid for one
    // command are also tried on another, where they must be rejected rather than ignored.
    const Case cases[] = {
        {{}, "no command"},
        {{"squash", "a"}, "unknown command"},
        {{"compress", "-m", "zip", "in", "-o", "out"}, "unknown method 'zip'"},
        {{"add", "-m", "CUS", "a.bvx", "in"}, "unknown method"},
        {{"compress", "--level", "quick", "in", "-o", "out"},
         "unknown level 'quick' (use reference, fastest, fast, normal or max)"},
        {{"add", "--level=", "a.bvx", "in"}, "unknown level ''"},
        {{"extract", "--level", "fast", "a.bvx"}, "does not apply"},
        {{"compress", "in", "-o", "out", "--level"}, "needs a value"},
        {{"compress", "--recompress", "in", "-o", "out"}, "does not apply"},
        {{"db", "expand", "--level", "fast", "x.db", "t", "c"}, "does not apply"},
        {{"db", "compress", "--recompress=yes", "x.db", "t", "c"}, "takes no value"},
        {{"expand", "in"}, "cannot tell the output name of 'in'"},
        {{"extract", "-f", "--keep", "a.bvx"}, "not both"},
        {{"add", "-f", "a.bvx", "in"}, "does not apply"},
        {{"expand", "a", "b", "-o", "c"}, "too many operands"},
        {{"print", "a.bvx"}, "missing operands"},
        {{"list", "-r", "a.bvx"}, "does not apply"},
        {{"extract", "-z", "a.bvx"}, "unknown option -z"},
        {{"compress", "--key=1234", "in", "-o", "out"}, "never taken from the command line"},
        {{"compress", "-k", "--key-file", "k", "in", "-o", "out"}, "not both"},
        {{"compress", "in", "-o"}, "needs a value"},
        {{"add", "-j", "0", "a.bvx", "in"}, "-j takes a number of threads from 1 to 256"},
        {{"add", "--jobs=4x", "a.bvx", "in"}, "-j takes a number of threads from 1 to 256"},
        {{"add", "-j257", "a.bvx", "in"}, "-j takes a number of threads from 1 to 256"},
        {{"list", "-j", "2", "a.bvx"}, "does not apply"},
    };
    TempDir dir;
    // The input exists, but a.bvx and x.db do not. Cases naming those still expect status 2, so
    // the command line must be judged before files are opened.
    WriteFile(dir / "in", "some data that is long enough to be compressed");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const RunResult result = RunTool(c.args, InDir(dir.Path()));
        EXPECT_EQ(result.Status, 2);
        EXPECT_EQ(result.Out, "");
        // Finding the prefix at position 0 means nothing was printed before the message.
        EXPECT_EQ(result.Err.rfind("brevix: ", 0), 0u) << result.Err;
        EXPECT_NE(result.Err.find(c.says), std::string::npos) << result.Err;
    }
    // No round removes anything, so one look after the loop covers all the cases.
    EXPECT_FALSE(fs::exists(dir / "out"));
    EXPECT_FALSE(fs::exists(dir / "a.bvx"));
}

TEST(Usage, InvalidKeysAreRefusedWithoutBeingShown) {
    TempDir dir;
    WriteFile(dir / "in", "some data that is long enough to be compressed");
    // 4294967296 is 2 to the power 32, one more than 32 bits can hold, and 0x123456789 has nine
    // hex digits where eight fill 32 bits. 12ab has hex digits without the 0x prefix, and zero is
    // refused as well.
    for (const char* key : {"0", "12ab", "0x123456789", "4294967296", "secret-words"}) {
        SCOPED_TRACE(key);
        const RunResult result = RunTool({"compress", "in", "-o", "out"}, InDir(dir.Path()).WithKey(key));
        EXPECT_EQ(result.Status, 2);
        EXPECT_NE(result.Err.find("BREVIX_KEY: not a valid key"), std::string::npos) << result.Err;
        // The key must not be echoed in the message. The one-character key "0" is left out because
        // a lone digit could occur in the text by chance.
        if (std::string(key).size() > 2) {
            EXPECT_EQ(result.Err.find(key), std::string::npos) << result.Err;
        }
    }
}

TEST(Usage, HelpCoversEveryCommandAndVersionAnswers) {
    const RunResult help = RunTool({"--help"});
    EXPECT_EQ(help.Status, 0);
    for (const char* word : {"compress", "expand", "add", "extract", "list", "delete", "print", "test", "--json",
                             "BREVIX_KEY", "--key-file", "-k", "-C DIR", "-r", "-p", "-q", "Exit status"})
        EXPECT_NE(help.Out.find(word), std::string::npos) << word;

    // Each command's own help: its synopsis and its options, not the whole text.
    const std::pair<const char*, std::vector<const char*>> commands[] = {
        {"compress", {"Usage: brevix compress", "INPUT.bvx", "-f, --force", "--level LEVEL", "fastest"}},
        {"expand", {"Usage: brevix expand", "-f, --force"}},
        {"add",
         {"Usage: brevix add", "--exclude MASK", "-u, --update", "-k, --ask-key", "--level LEVEL", "-j, --jobs N",
          "1 MiB"}},
        {"x", {"Usage: brevix extract", "--keep", "-p, --parents"}},
        {"list", {"Usage: brevix list", "--json"}},
        {"delete", {"Usage: brevix delete", "MASK"}},
    };
    // The entry "x" is a short form of extract, so its help must show the full command's synopsis.
    for (const auto& [command, words] : commands) {
        SCOPED_TRACE(command);
        const RunResult own = RunTool({command, "--help"});
        EXPECT_EQ(own.Status, 0);
        EXPECT_NE(own.Out, help.Out);
        for (const char* word : words) EXPECT_NE(own.Out.find(word), std::string::npos) << word << "\n" << own.Out;
        // -h and --help must print the same text for a command.
        EXPECT_EQ(RunTool({command, "-h"}).Out, own.Out);
    }

    const RunResult version = RunTool({"--version"});
    EXPECT_EQ(version.Status, 0);
    // Only the leading name is fixed, so a new version number does not break the test.
    EXPECT_EQ(version.Out.rfind("brevix ", 0), 0u);
}
