// The progress bar: on standard error when it is a terminal, never in a pipe, never with -q.
#include <gtest/gtest.h>

#include "ToolRunner.h"

using namespace cli_test;

TEST(Progress, ShownOnlyOnATerminalAndSilencedByQuiet) {
    TempDir dir;
    WriteFile(dir / "big.txt", SampleText(20000));  // several input blocks
    const auto compress = [&](std::vector<std::string> extra, bool terminal) {
        std::vector<std::string> args{"compress", "-f", "-m", "rle"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.insert(args.end(), {"big.txt", "-o", "big.bvx"});
        return RunTool(args, InDir(dir.Path()).ErrOnTerminal(terminal));
    };
    const RunResult shown = compress({}, true);
    EXPECT_EQ(shown.Status, 0);
    EXPECT_NE(shown.Err.find("big.txt ["), std::string::npos) << shown.Err;
    EXPECT_NE(shown.Err.find("100%"), std::string::npos) << shown.Err;

    EXPECT_EQ(compress({"-q"}, true).Err, "");
    EXPECT_EQ(compress({}, false).Err, "");
}
