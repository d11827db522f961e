// The run-length coder's format, both directions.
#include <gtest/gtest.h>

#include "core/Brevix.h"
#include "support/MemoryIo.h"
#include "support/RawCoding.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

// An unlimited output: these vectors include ones that grow.
std::string Code(const std::string& input) { return RawCode(coRLE, input); }

// The plain size is passed as 0, yet the vectors come back whole: this path does not cut RLE
// output at that size.
std::string Decode(const std::string& coded) { return RawExpand(coRLE, coded, 0); }

}  // namespace

TEST(Rle, EncoderVectors) {
    struct Case {
        std::string input, coded;
    };
    // The long runs sit around the 255 limit: 300 is 255 plus 45 (0x2D), 256 leaves one plain
    // byte, and 257 leaves two, too few for a marker pair.
    const Case cases[] = {
        {Bytes({0x41, 0x41, 0x41, 0x41, 0x42}), Bytes({0x41, 0x94, 0x04, 0x42})},
        {Bytes({0x41, 0x41, 0x42}), Bytes({0x41, 0x41, 0x42})},
        {Bytes({0x00, 0x00, 0x00}), Bytes({0x00, 0x94, 0x03})},
        {Bytes({0x94, 0x94}), Bytes({0x94, 0x00, 0x94, 0x00})},
        {std::string(300, 'A'), Bytes({0x41, 0x94, 0xFF, 0x41, 0x94, 0x2D})},
        {std::string(255, 'A') + "A", Bytes({0x41, 0x94, 0xFF, 0x41})},
        {std::string(257, 'A'), Bytes({0x41, 0x94, 0xFF, 0x41, 0x41})},
        {"", ""},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Code(k.input), k.coded) << k.input.size();
        EXPECT_EQ(Decode(k.coded), k.input) << k.input.size();
    }
}

TEST(Rle, DecoderVectors) {
    struct Case {
        std::string coded, plain;
    };
    // Pairs the encoder does not produce still have a fixed meaning: count 1 adds nothing, 94 02
    // right after another pair repeats the marker, and 94 05 at the start repeats an assumed zero
    // byte four times.
    const Case cases[] = {
        {Bytes({0x41, 0x94, 0x04, 0x94, 0x02}), Bytes({0x41, 0x41, 0x41, 0x41, 0x94})},
        {Bytes({0x41, 0x94}), Bytes({0x41, 0x94})},
        {Bytes({0x41, 0x94, 0x01}), Bytes({0x41})},
        {Bytes({0x41, 0x94, 0x02}), Bytes({0x41, 0x41})},
        {Bytes({0x94, 0x05}), std::string(4, '\0')},
    };
    for (const Case& k : cases) EXPECT_EQ(Decode(k.coded), k.plain);
}

TEST(Rle, MarkerRunsAndMixedDataRoundTrip) {
    std::string input;
    // Lengths cycle through 0 to 6 and every third piece is made of markers, so empty pieces,
    // short runs and literal markers meet in many orders.
    for (int i = 0; i < 2000; ++i)
        input += std::string(static_cast<size_t>(i % 7), static_cast<char>(i % 3 == 0 ? 0x94 : i));
    input += RandomBytes(10000, 11);
    EXPECT_EQ(Decode(Code(input)), input);
}
