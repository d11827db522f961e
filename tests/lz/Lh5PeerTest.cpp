// Interoperability of the -lh5- coded data with public LHA archivers: jlha archives
// expand with our decoder, and our coded data, wrapped in a minimal LHA entry,
// extracts with lhasa and bsdtar.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Lh5TestHelpers.h"
#include "support/Files.h"
#include "support/LhaEntry.h"
#include "support/LhaReader.h"
#include "support/Peers.h"
#include "support/Samples.h"
#include "support/TempDir.h"

using namespace brevix;
using namespace brevix::test;

namespace {

// The name serves as a file name and goes unquoted into shell commands, so it must hold no spaces
// or shell characters.
struct Sample {
    std::string name;
    std::string bytes;
};

// Built on the first call and shared by the tests as const; a test that needs further samples adds
// them to its own copy.
const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = [] {
        std::vector<Sample> s;
        s.push_back({"text", Prose(35000, 1)});
        s.push_back({"binary", Program(400000, 2)});
        s.push_back({"exactly-8192", Prose(8192, 1)});
        s.push_back({"many-windows", Prose(500000, 3)});  // moves the text window many times, spans many blocks
        s.push_back({"many-tokens", WordText(300000, 8)});
        std::string runs;
        // Run lengths are spread over 1 to 3,000 (i = 1 gives 332, i = 10 gives 311), many of them
        // beyond the longest match of 256. The byte cycles through a to d, so neighbouring runs
        // don't merge.
        for (int i = 0; i < 50; ++i)
            runs += std::string(static_cast<size_t>(i * 331 % 3000 + 1), static_cast<char>('a' + i % 4));
        s.push_back({"long-runs", runs});
        return s;
    }();
    return samples;
}

}  // namespace

TEST(Lh5Peer, JlhaArchivesExpand) {
    BREVIX_REQUIRE_PEER("jlha");
    TempDir dir;
    for (const Sample& s : Samples()) {
        SCOPED_TRACE(s.name);
        WriteFile(dir / s.name, s.bytes);
        // Changing into the directory first lets both the archive and its member be given by bare
        // names.
        const std::string cmd =
            "cd " + dir.Path() + " && jlha ao5q out-" + s.name + ".lzh " + s.name + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const auto member = ReadFirstLhaMember(ReadFile(dir / ("out-" + s.name + ".lzh")));
        ASSERT_TRUE(member.has_value());
        // The decoder below is told to expect -lh5- data, so an entry stored by another method has
        // to stop the test here.
        ASSERT_EQ(member->method, "-lh5-");
        ASSERT_EQ(member->originalSize, s.bytes.size());
        EXPECT_TRUE(Lh5Expand(member->coded, static_cast<int32_t>(s.bytes.size()), ByteSum(s.bytes)) == s.bytes);
    }
}

TEST(Lh5Peer, OurDataExtractsWithLhasaAndBsdtar) {
    BREVIX_REQUIRE_PEER("lhasa");
    BREVIX_REQUIRE_PEER("bsdtar");
    TempDir dir;
    // A copy, so that the extra sample stays out of the shared list.
    std::vector<Sample> samples = Samples();
    samples.push_back({"one-byte", "A"});  // a single-value length-code section: lhasa only
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.name);
        const std::string archive = dir / (s.name + ".lzh");
        // The entry takes the coded data and also the original bytes, which the extracted output
        // is compared with below.
        WriteFile(archive, MakeLhaArchive(s.name, "-lh5-", Lh5Code(s.bytes), s.bytes));
        const std::string viaLhasa = dir / (s.name + ".lhasa");
        // The tool writes the member to standard output and the shell redirects it to a file. The
        // exit status is asserted first, so a failed extraction isn't reported as a mere
        // difference in content.
        ASSERT_EQ(std::system(("lhasa -pq " + archive + " > " + viaLhasa + " 2>/dev/null").c_str()), 0);
        EXPECT_TRUE(ReadFile(viaLhasa) == s.bytes);
        if (s.name == "one-byte") continue;
        const std::string viaBsdtar = dir / (s.name + ".bsdtar");
        ASSERT_EQ(std::system(("bsdtar -xOf " + archive + " > " + viaBsdtar + " 2>/dev/null").c_str()), 0);
        EXPECT_TRUE(ReadFile(viaBsdtar) == s.bytes);
    }
}

TEST(Lh5Peer, EveryLevelExtractsWithLhasaAndBsdtar) {
    BREVIX_REQUIRE_PEER("lhasa");
    BREVIX_REQUIRE_PEER("bsdtar");
    TempDir dir;
    std::vector<Sample> samples;
    // The limit leaves out the samples made with 400,000 and 500,000 bytes; each remaining one is
    // coded at every level but the reference and extracted twice.
    for (const Sample& s : Samples())
        if (s.bytes.size() <= 300000) samples.push_back(s);  // the largest add time, not cases
    samples.push_back({"two-bytes", "AB"});
    samples.push_back({"random", RandomBytes(20000, 3)});
    // One whole window of 8,192 bytes and 257 more.
    samples.push_back({"window-and-look-ahead", Prose(8192 + 257, 4)});
    for (const TLevelInfo& level : kLevels) {
        if (level.Level == clReference) continue;  // pinned to the bytes checked above
        for (const Sample& s : samples) {
            SCOPED_TRACE(s.name + " at " + level.TypedName);
            const std::string archive = dir / (s.name + ".lzh");
            WriteFile(archive, MakeLhaArchive(s.name, "-lh5-", Lh5CodeAt(level.Level, s.bytes), s.bytes));
            // Each string ends in a space because the archive path is appended directly.
            for (const std::string tool : {"lhasa -pq ", "bsdtar -xOf "}) {
                // Both tools use the same output path; the redirection empties the file before
                // each run, so the second comparison can't see bytes left by the first tool.
                const std::string out = dir / (s.name + ".out");
                ASSERT_EQ(std::system((tool + archive + " > " + out + " 2>/dev/null").c_str()), 0) << tool;
                EXPECT_TRUE(ReadFile(out) == s.bytes) << tool;
            }
        }
    }
}
