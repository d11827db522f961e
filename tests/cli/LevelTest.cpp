// --level: every command that compresses codes with the component at the level asked for.
#include <gtest/gtest.h>

#include "ToolRunner.h"
#include "core/Brevix.h"

using namespace cli_test;

namespace {

// Builds the expected stream in this process with no key set, so that the tool's output can be
// compared with it byte for byte.
std::string Coded(const std::string& data, brevix::TCodingMethod method, brevix::TCompressionLevel level) {
    brevix::TBrevix component;
    component.SetCompressionLevel(level);
    return component.CompressString(data, method);
}

// Bytes before the coded data in a single stream. If that header changes size, this must change
// too, or the body compared with the archive's end starts at the wrong place.
constexpr size_t kStreamHeader = 21;

}  // namespace

TEST(Level, CompressAndAddCodeAtTheLevelAsked) {
    TempDir dir;
    const std::string data = SampleText(800);
    WriteFile(dir / "in.txt", data);
    const RunOptions in = InDir(dir.Path());
    for (const auto& [method, value] : {std::pair{"lzh", brevix::coLZH}, std::pair{"lh5", brevix::coLZH5}})
        for (const brevix::TLevelInfo& level : brevix::kLevels) {
            SCOPED_TRACE(std::string(method) + " " + level.TypedName);
            const std::string expected = Coded(data, value, level.Level);

            // The -f is needed because out.bvx is still there from the round before; the same goes
            // for back.txt in the expand run.
            const RunResult packed =
                RunTool({"compress", "-f", "-m", method, "--level", level.TypedName, "in.txt", "-o", "out.bvx"}, in);
            ASSERT_EQ(packed.Status, 0) << packed.Err;
            EXPECT_EQ(ReadFile(dir / "out.bvx"), expected);
            const RunResult back = RunTool({"expand", "-f", "out.bvx", "-o", "back.txt"}, in);
            ASSERT_EQ(back.Status, 0) << back.Err;
            EXPECT_EQ(ReadFile(dir / "back.txt"), data);

            // The one entry's coded data ends the archive; it is what the stream carries after its header.
            fs::remove(dir / "a.bvx");
            // Uses the --level=NAME spelling, where compress above passes the name as a separate
            // argument, so both forms are covered.
            const RunResult add =
                RunTool({"add", "-m", method, "--level=" + std::string(level.TypedName), "a.bvx", "in.txt"}, in);
            ASSERT_EQ(add.Status, 0) << add.Err;
            const std::string archive = ReadFile(dir / "a.bvx");
            const std::string body = expected.substr(kStreamHeader);
            // Stops the test before the subtraction below could wrap around: sizes are unsigned,
            // and substr would throw on the huge offset. The archive must be strictly longer
            // because it has its own headers before the coded data.
            ASSERT_GT(archive.size(), body.size());
            EXPECT_EQ(archive.substr(archive.size() - body.size()), body);
            EXPECT_EQ(RunTool({"test", "a.bvx"}, in).Status, 0);
        }
    // No --level is the reference level, to the byte.
    ASSERT_EQ(RunTool({"compress", "-f", "in.txt", "-o", "out.bvx"}, in).Status, 0);
    // With neither -m nor --level given, this pins both defaults: coLZH5 and clReference.
    EXPECT_EQ(ReadFile(dir / "out.bvx"), Coded(data, brevix::coLZH5, brevix::clReference));
}
