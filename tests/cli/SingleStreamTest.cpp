// compress and expand: the single-stream format through files and standard streams.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "ToolRunner.h"
#include "core/Brevix.h"

using namespace cli_test;

namespace {

// Runs the installed tool's compress and expand as separate processes and checks exit status,
// messages and output bytes. Reference builds the expected stream by calling the TBrevix component
// in the test's own process, so the tool must give exactly what the library gives for the same
// data and method. The failure tests start from such a stream, patch bytes in its body or header,
// and then look at what the failed run left on disk. Tests that need files work in a TempDir of
// their own.
std::string Reference(const std::string& data, brevix::TCodingMethod method, int32_t key = 0) {
    brevix::TBrevix component;
    component.SetKey(key);
    return component.CompressString(data, method);
}

}  // namespace

TEST(SingleStream, OutputIsTheComponentsStreamAndExpandsBack) {
    struct Case {
        const char* method;
        brevix::TCodingMethod value;
        const char* id;  // nullptr: stored unchanged, without a header
    };
    // The spellings vary on purpose: method names are taken in any mix of case, and NON is
    // accepted beside none.
    const Case cases[] = {{"none", brevix::coNone, nullptr},
                          {"RLE", brevix::coRLE, "RLE"},
                          {"lzh", brevix::coLZH, "LZH"},
                          {"Lh5", brevix::coLZH5, "LH5"},
                          {"NON", brevix::coNone, nullptr}};
    TempDir dir;
    const std::string data = SampleText(3000);
    WriteFile(dir / "in.txt", data);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // From the second round on, out.bvx and back.txt are left over from the round before, so
        // both commands need -f to replace them.
        const RunResult packed =
            RunTool({"compress", "-f", "-m", c.method, (dir / "in.txt").string(), "-o", (dir / "out.bvx").string()});
        ASSERT_EQ(packed.Status, 0) << packed.Err;
        const std::string stored = ReadFile(dir / "out.bvx");
        EXPECT_EQ(stored, Reference(data, c.value));
        // The 8 bytes are the 5-byte signature plus the 3-letter method id. Without a method there
        // is no header at all, and expand below must pass such data through unchanged.
        if (c.id == nullptr) EXPECT_EQ(stored, data);
        else EXPECT_EQ(stored.substr(0, 8), std::string("ZAVO\x1a") + c.id);

        const RunResult back = RunTool({"expand", "-f", (dir / "out.bvx").string(), "-o", (dir / "back.txt").string()});
        ASSERT_EQ(back.Status, 0) << back.Err;
        EXPECT_EQ(ReadFile(dir / "back.txt"), data);
    }
}

TEST(SingleStream, DefaultMethodIsLh5AndShortInputStaysUnchanged) {
    TempDir dir;
    const std::string data = SampleText(100);
    WriteFile(dir / "in.txt", data);
    // Twenty bytes are too few to be coded: even with the default method the output must equal the
    // input, with no header added.
    WriteFile(dir / "short.txt", "twenty bytes exactly");
    ASSERT_EQ(RunTool({"compress", "in.txt", "-o", "in.bvx"}, InDir(dir.Path())).Status, 0);
    EXPECT_EQ(ReadFile(dir / "in.bvx"), Reference(data, brevix::coLZH5));
    ASSERT_EQ(RunTool({"compress", "short.txt", "-o", "short.bvx"}, InDir(dir.Path())).Status, 0);
    EXPECT_EQ(ReadFile(dir / "short.bvx"), "twenty bytes exactly");
}

TEST(SingleStream, DashIsStandardInputAndOutput) {
    const std::string data = SampleText(2000);
    const RunResult packed = RunTool({"compress", "-m", "lzh", "-", "-o", "-"}, RunOptions().WithInput(data));
    ASSERT_EQ(packed.Status, 0) << packed.Err;
    EXPECT_EQ(packed.Out, Reference(data, brevix::coLZH));
    const RunResult back = RunTool({"expand", "-", "-o", "-"}, RunOptions().WithInput(packed.Out));
    ASSERT_EQ(back.Status, 0) << back.Err;
    EXPECT_EQ(back.Out, data);
}

TEST(SingleStream, CompressedDataIsNeverWrittenToATerminal) {
    TempDir dir;
    WriteFile(dir / "in.txt", SampleText(100));
    // Standard output is a pseudo-terminal here, so the refusal must come before the first byte:
    // result.Out holds whatever reached the terminal, and it has to be empty.
    const RunResult result = RunTool({"compress", (dir / "in.txt").string(), "-o", "-"}, RunOptions().OutOnTerminal());
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_NE(result.Err.find("terminal"), std::string::npos) << result.Err;
}

// A failed expansion names the file and the problem, and leaves neither half-written data
// under the output's name nor a temporary file; an older output file stays as it was.
TEST(SingleStream, DamagedStreamFailsWithoutTouchingTheOutput) {
    TempDir dir;
    std::string packed = Reference(SampleText(500), brevix::coRLE);
    // Makes sure the stream really is RLE-coded; data stored without a header would carry no
    // checksum for the changed byte to violate.
    ASSERT_EQ(packed.substr(5, 3), "RLE");
    const size_t at = packed.size() / 2;
    packed[at] = packed[at] == 'A' ? 'B' : 'A';  // a literal, never the run marker
    WriteFile(dir / "data.bvx", packed);
    WriteFile(dir / "out.txt", "older contents");

    const RunResult result = RunTool({"expand", "-f", "data.bvx", "-o", "out.txt"}, InDir(dir.Path()));
    EXPECT_EQ(result.Status, 1);
    EXPECT_EQ(result.Err, "brevix: data.bvx: Bad checksum during expansion -- data may be invalid\n");
    EXPECT_EQ(ReadFile(dir / "out.txt"), "older contents");
    // The two entries are data.bvx and out.txt; a temporary file left behind would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2);
}

// A header that records fewer than no bytes is damage, with or without coded data after it.
TEST(SingleStream, NegativeRecordedSizeIsDamage) {
    TempDir dir;
    const std::string lh5 = Reference(SampleText(500), brevix::coLZH5);
    for (const char* id : {"LZH", "LH5"}) {
        // Two ids and two sizes give four forged streams. Only the id, size and checksum fields
        // change, so the bytes after the header stay LH5 code even under the LZH id.
        for (const int32_t size : {-1, INT32_MIN}) {
            SCOPED_TRACE(std::string(id) + " " + std::to_string(size));
            std::string forged = lh5;
            forged.replace(5, 3, id);
            // Offset 8 follows the 5-byte signature and the 3-letter id; the size fills bytes 8 to
            // 11 and the checksum bytes 13 to 16.
            std::memcpy(&forged[8], &size, 4);  // the recorded size
            std::memset(&forged[13], 0, 4);     // and no checksum
            WriteFile(dir / "forged.bvx", forged);
            const RunResult result = RunTool({"expand", "-f", "forged.bvx", "-o", "out"}, InDir(dir.Path()));
            EXPECT_EQ(result.Status, 1);
            EXPECT_EQ(result.Err, "brevix: forged.bvx: Bad checksum during expansion -- data may be invalid\n");
            EXPECT_FALSE(fs::exists(dir / "out"));
        }
    }
}

TEST(SingleStream, MissingInputIsAFileError) {
    TempDir dir;
    const RunResult result = RunTool({"expand", "missing.bvx", "-o", "out"}, InDir(dir.Path()));
    EXPECT_EQ(result.Status, 1);
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // wording of the reason open.
    EXPECT_EQ(result.Err.rfind("brevix: missing.bvx: ", 0), 0u) << result.Err;
    EXPECT_FALSE(fs::exists(dir / "out"));
}
