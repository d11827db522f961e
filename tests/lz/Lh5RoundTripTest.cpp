// Round trips through the component with the -lh5- method: sizes around the window,
// text-move and block limits, data kinds, the key lock and the deep-tree block.
#include <gtest/gtest.h>

#include "Lh5TestHelpers.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

std::string CompressLh5(TBrevix& c, const std::string& input) {
    vcl::TMemoryStream source, dest;
    Fill(source, input);
    c.Compress(dest, source, coLZH5);
    return Contents(dest);
}

std::string ExpandAll(TBrevix& c, const std::string& packed) {
    vcl::TMemoryStream source, dest;
    Fill(source, packed);
    c.Expand(dest, source);
    return Contents(dest);
}

}  // namespace

TEST(Lh5RoundTrip, SizesAndKinds) {
    const std::string text = WordText(300000, 7);
    std::string runs;
    for (int i = 0; i < 30; ++i) runs += std::string(static_cast<size_t>(i * 97 % 1200 + 1), static_cast<char>(i % 5));
    struct Case {
        const char* what;
        std::string input;
    };
    std::vector<Case> cases = {
        {"runs", runs},
        {"one run", std::string(100000, 'x')},
        {"deep tree", DeepTreeInput()},
        {"no matches, three blocks", NoMatchBytes(40000)},
        {"random", RandomBytes(50000, 3)},
        {"prose", Prose(35000, 41)},
    };
    // Around the shortest match, the first text move (7,936 bytes), one window, one
    // read and one block.
    for (size_t n : {1u, 2u, 3u, 4u, 255u, 256u, 257u, 258u, 7935u, 7936u, 7937u, 8191u, 8192u, 8193u, 8448u, 16384u,
                     16385u, 24576u, 100001u}) {
        cases.push_back({"text prefix", text.substr(0, n)});
    }
    for (int32_t key : {0, 0x5A3C9E17}) {
        TBrevix c;
        c.SetKey(key);
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + " of " + std::to_string(k.input.size()) + " bytes, key " +
                         std::to_string(key));
            const std::string packed = CompressLh5(c, k.input);
            EXPECT_EQ(ExpandAll(c, packed), k.input);
        }
    }
}

// What the component stores: compressible data keeps the method, and the raw coded
// part is what the coder alone writes.
TEST(Lh5RoundTrip, StoredFormIsTheCodedData) {
    const std::string input = WordText(50000, 2);
    TBrevix c;
    const std::string packed = CompressLh5(c, input);
    ASSERT_GT(packed.size(), 21u);
    EXPECT_EQ(packed.substr(5, 3), "LH5");
    EXPECT_EQ(packed.substr(21), Lh5Code(input));
}
