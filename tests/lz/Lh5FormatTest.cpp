// The coded form of the -lh5- method: exact bytes of the encoder and what the decoder
// makes of hand-written streams.
#include <gtest/gtest.h>

#include "Lh5TestHelpers.h"

using namespace brevix;
using namespace brevix::test;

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
