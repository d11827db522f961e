// Both LZ expanders produce exactly the recorded size: a last match that runs past it is
// cut there, and a bit taken from beyond the coded data makes the data damaged, even when
// the zero bits put in its place happen to decode to the right bytes.
#include <gtest/gtest.h>

#include "Lh5TestHelpers.h"
#include "support/RawCoding.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

// DoExpand to `size` bytes checked against the byte sum of `expected`.
std::string ExpandWith(TCodingMethod method, const std::string& coded, int32_t size, const std::string& expected) {
    TBrevix c;
    vcl::TMemoryStream source, dest;
    Fill(source, coded);
    c.DoExpand(dest, source, static_cast<int32_t>(coded.size()), size, static_cast<int32_t>(ByteSum(expected)), method,
               MethodIDs[method], 0);
    return Contents(dest);
}

const TCodingMethod kMethods[] = {coLZH, coLZH5};

TEST(ExactSize, LastMatchRunningPastTheRecordedSizeIsCutThere) {
    // After the first eight bytes the data repeats them: matches up to its end.
    std::string input;
    for (int i = 0; i < 30; ++i) input += "abcdefgh";
    for (TCodingMethod method : kMethods) {
        const std::string coded = RawCode(method, input);
        for (size_t size : {input.size() - 1, input.size() - 7, size_t{9}}) {
            SCOPED_TRACE(testing::Message() << MethodIDs[method] << " to " << size);
            const std::string prefix = input.substr(0, size);
            EXPECT_EQ(ExpandWith(method, coded, static_cast<int32_t>(size), prefix), prefix);
        }
    }
}

TEST(ExactSize, StreamCutByOneByteIsDamaged) {
    const std::string text = WordText(4000, 11);
    for (TCodingMethod method : kMethods) {
        for (size_t n = 5; n < 400; n += 13) {
            SCOPED_TRACE(testing::Message() << MethodIDs[method] << ", " << n << " bytes");
            const std::string input = text.substr(0, n);
            const std::string coded = RawCode(method, input);
            ASSERT_EQ(ExpandWith(method, coded, static_cast<int32_t>(n), input), input);
            EXPECT_THROW(ExpandWith(method, coded.substr(0, coded.size() - 1), static_cast<int32_t>(n), input),
                         EBadChecksum);
        }
    }
}

}  // namespace
