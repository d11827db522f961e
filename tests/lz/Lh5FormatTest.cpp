// The coded form of the -lh5- method: exact bytes of the encoder, and the decoder's
// reading of them.
#include <gtest/gtest.h>

#include "Lh5TestHelpers.h"
#include "support/Pinned.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

std::string ExpandPinned(const std::string& coded, const std::string& input) {
    return Lh5Expand(coded, static_cast<int32_t>(input.size()), ByteSum(input));
}

}  // namespace

TEST(Lh5Format, EncoderWritesExactBytes) {
    struct Case {
        std::string input, coded;
    };
    const Case cases[] = {
        {"", ""},
        {"A", Bytes({0x00, 0x01, 0x00, 0x00, 0x04, 0x10, 0x00})},
        {"AB", Bytes({0x00, 0x02, 0x20, 0x04, 0x24, 0x30, 0xB7, 0x00, 0x40})},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Lh5Code(k.input), k.coded) << k.input;
        if (!k.input.empty()) {
            EXPECT_EQ(Lh5Expand(k.coded, static_cast<int32_t>(k.input.size()), ByteSum(k.input)), k.input);
        }
    }
}

// The encoder's choices (matches, lazy evaluation, block ends, code lengths) fix its
// output bit for bit; these digests hold it there while the code is tuned.
TEST(Lh5Format, EncoderOutputIsPinned) {
    std::string runs;
    for (int i = 0; i < 40; ++i)
        runs += std::string(static_cast<size_t>(37 * i % 700 + 1), static_cast<char>('a' + i % 3));
    const std::vector<PinnedCase> cases = {
        {"text", WordText(200000, 1), 28586, 0x82f8400a7896a5a8ull},
        {"two blocks of literals", NoMatchBytes(20000), 17714, 0xcf6caf83c55bd910ull},
        {"runs", runs, 97, 0x3e6eae7189784853ull},
        {"deep tree", DeepTreeInput(), 22178, 0x860cc0d211493050ull},
        {"random", RandomBytes(30000, 5), 30148, 0xe81634424e2e68edull},
    };
    ExpectPinned(cases, Lh5Code, ExpandPinned);
}

// Edge inputs for the dictionary and the block buffer: runs far longer than the longest
// match, data with no matches at all over several windows and blocks, a period that
// makes every string equal to an older one over the whole match length, and sizes
// around the first read (8,192 bytes) and the first refill of the text (16,128).
TEST(Lh5Format, EncoderOutputOnEdgeInputsIsPinned) {
    const EdgeInputShape shape{70000, 7, 3001, 6, 60000, {8192, 16128}, [](size_t n) { return WordText(n, 2); }};
    std::vector<PinnedCase> cases = EdgeInputs(shape, {
                                                          {61, 0xae4800223ef20227ull},     // long run
                                                          {70234, 0x067cd2ef81f1b58dull},  // incompressible
                                                          {3498, 0xe224dee4deefb151ull},   // periodic
                                                          {1389, 0xb05e0da004f04f19ull},   // 8191
                                                          {1389, 0x1756ba2c9744b699ull},   // 8192
                                                          {1389, 0xa27ef79ffe0f81bfull},   // 8193
                                                          {2560, 0xa0ebeccfcfe9bc65ull},   // 16127
                                                          {2560, 0x935a70d05932ea91ull},   // 16128
                                                          {2560, 0x70cf74d045a99c6dull},   // 16129
                                                      });
    cases.push_back({"run across the refill", std::string(16129, '\0'), 16, 0xc2b9c42fcef4bc02ull});
    ExpectPinned(cases, Lh5Code, ExpandPinned);
}

// Fewer than three bytes in a row never repeat, so every byte is a literal; a block
// holds 1,818 groups of eight, and the first block says so in its first 16 bits.
TEST(Lh5Format, FullBufferEndsTheBlock) {
    const std::string input = NoMatchBytes(20000);
    const std::string coded = Lh5Code(input);
    ASSERT_GE(coded.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(coded[0]) << 8 | static_cast<unsigned char>(coded[1]), 14544);
    EXPECT_EQ(Lh5Expand(coded, static_cast<int32_t>(input.size()), ByteSum(input)), input);
}

// Nothing to produce: the coded data is not even read.
TEST(Lh5Format, ExpandingToNothingReadsNothing) {
    TBrevix c;
    vcl::TMemoryStream source, dest;
    Fill(source, Bytes({0x00, 0x01, 0x00, 0x00, 0x04, 0x10, 0x00}));
    int32_t sum = -1;
    ProcessStreams(c, dest, source, 7, 0, coLZH5, sum, cmExpand, false);
    EXPECT_EQ(source.Position(), 0);
    EXPECT_EQ(dest.Size(), 0);
    EXPECT_EQ(EngineOf(c).InputChecksum(), 0u);
}
