// Our LZH coded data is the -lh1- bitstream: a public LHA extractor must read it back.
#include <gtest/gtest.h>

#include "LzhTestSupport.h"

namespace brevix::test::lzh {
namespace {

struct PeerCase {
    const char* name;
    std::string data;
};

std::vector<PeerCase> PeerCases() {
    std::vector<PeerCase> cases;
    cases.push_back({"prose", Prose(300000, 31)});  // long enough to rebuild the tree often
    cases.push_back({"program", Program(600000, 32)});
    cases.push_back({"runs", Runs(200000, 21)});
    cases.push_back({"one long run", std::string(100000, '\xAA')});
    cases.push_back({"skewed", Skewed(150000, 22)});
    cases.push_back({"words", Words(100000, 23)});
    cases.push_back({"short", "abcabcabcabcabd"});
    return cases;
}

TEST(LzhPeer, LhasaExtractsOurCodedData) {
    BREVIX_REQUIRE_LHASA();
    for (const PeerCase& c : PeerCases()) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.data.size(), 10u) << "test input missing";
        const std::string coded = Code(c.data);
        EXPECT_LT(coded.size(), c.data.size());
        // EXPECT_TRUE: a mismatch of megabytes is not worth printing.
        EXPECT_TRUE(ExtractWithLhasa(coded, c.data) == c.data);
        EXPECT_TRUE(Expand(coded, static_cast<int32_t>(c.data.size()), ByteSum(c.data)) == c.data);
    }
}

}  // namespace
}  // namespace brevix::test::lzh
