// LZH at every compression level: the same format, read back by our expander and by
// the LHA peer, on inputs that reach the window's and the look-ahead's limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LzhTestSupport.h"

namespace brevix::test::lzh {
namespace {

std::string CodeAt(const std::string& input, TCompressionLevel level) {
    BoundEngine bound(input);
    CompressLZH(bound.engine, level);
    return bound.Output();
}

struct EdgeCase {
    const char* name;
    std::string data;
    size_t codedAtMost = SIZE_MAX;  // where a repeat must be found
};

std::vector<EdgeCase> EdgeCases() {
    const std::string block = RandomBytes(4096, 7);
    std::vector<EdgeCase> cases = {
        {"empty", ""},
        {"one byte", "A"},
        {"two bytes", "AB"},
        {"three equal bytes", "aaa"},
        {"spaces before the data", std::string(10, ' ') + "x" + std::string(70, ' ')},
        {"59 bytes", Prose(59, 1)},
        {"60 bytes", Prose(60, 2)},
        {"61 bytes", Prose(61, 3)},
        {"one long run", std::string(20000, '\xAA')},
        {"runs", Runs(30000, 4)},
        {"random", RandomBytes(20000, 5)},
        {"random, a window and one byte", RandomBytes(4097, 6)},
        // The repeat lies exactly a window back, then one byte further.
        {"repeat a window back", block + block, 4096 + 512},
        {"repeat past the window", block + "z" + block},
        {"prose", Prose(40000, 8)},
        {"program", Program(40000, 9)},
        {"skewed", Skewed(30000, 10)},
    };
    return cases;
}

constexpr TCompressionLevel kOtherLevels[] = {clFastest, clFast, clNormal, clMax};

TEST(LzhLevels, EveryLevelExpandsToItsInput) {
    for (const EdgeCase& c : EdgeCases()) {
        for (const TCompressionLevel level : kOtherLevels) {
            SCOPED_TRACE(std::string(c.name) + " at " + kLevels[level].TypedName);
            const std::string coded = CodeAt(c.data, level);
            EXPECT_EQ(coded, CodeAt(c.data, level)) << "the same input codes differently";
            EXPECT_EQ(c.data.empty(), coded.empty());
            EXPECT_LE(coded.size(), c.codedAtMost);
            EXPECT_TRUE(Expand(coded, static_cast<int32_t>(c.data.size()), ByteSum(c.data)) == c.data);
        }
    }
}

TEST(LzhLevels, LhasaExtractsEveryLevel) {
    BREVIX_REQUIRE_LHASA();
    for (const EdgeCase& c : EdgeCases()) {
        if (c.data.empty()) continue;  // an empty entry says nothing of the coded data
        for (const TCompressionLevel level : kOtherLevels) {
            SCOPED_TRACE(std::string(c.name) + " at " + kLevels[level].TypedName);
            EXPECT_TRUE(ExtractWithLhasa(CodeAt(c.data, level), c.data) == c.data);
        }
    }
}

TEST(LzhLevels, ReferenceLevelIsTheReferenceEncoder) {
    const std::string data = Prose(30000, 11);
    EXPECT_TRUE(CodeAt(data, clReference) == Code(data));
}

// A finder that finds too little still round-trips: the sizes show it.
TEST(LzhLevels, SizesFollowTheLevels) {
    for (const std::string& data : {Prose(200000, 12), Program(200000, 13)}) {
        const double reference = static_cast<double>(Code(data).size());
        EXPECT_LT(CodeAt(data, clFastest).size(), reference * 1.25);
        EXPECT_LT(CodeAt(data, clFast).size(), reference * 1.10);
        EXPECT_LT(CodeAt(data, clNormal).size(), reference * 1.005);
        EXPECT_LT(CodeAt(data, clMax).size(), reference * 0.98);
    }
}

// Through the component: the level reaches the coder, and data that does not shrink is
// stored as at the reference level.
TEST(LzhLevels, ComponentCompressesAtItsLevel) {
    const std::string text = Program(50000, 14);
    const std::string noise = RandomBytes(5000, 15);
    for (const TCompressionLevel level : kOtherLevels) {
        SCOPED_TRACE(kLevels[level].TypedName);
        TBrevix component;
        component.SetCompressionLevel(level);
        for (const std::string* data : {&text, &noise}) {
            vcl::TMemoryStream source;
            vcl::TMemoryStream packed;
            vcl::TMemoryStream back;
            Fill(source, *data);
            component.Compress(packed, source, coLZH);
            // Stored without a key, data that does not shrink carries no header.
            if (data == &text) {
                EXPECT_EQ(Contents(packed).substr(5, 3), "LZH");
            } else {
                EXPECT_TRUE(Contents(packed) == noise);
            }
            packed.SetPosition(0);
            component.Expand(back, packed);
            EXPECT_TRUE(Contents(back) == *data);
        }
    }
}

}  // namespace
}  // namespace brevix::test::lzh
