// The block-wise RLE coders against a byte-at-a-time model of the format, over inputs
// whose runs and markers straddle the engine's 8192-byte blocks.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "core/Brevix.h"
#include "core/Engine.h"
#include "support/MemoryIo.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

// In coded data M followed by 0 is one literal 0x94, and M followed by n stands for n - 1 more
// copies of the byte before it.
constexpr uint8_t M = 0x94;

// The first byte of a run is written plainly and run counts the whole length, that byte included.
// For AAAAB, A goes out, the second A sets run to 2, the fourth makes it 4, and B flushes 94 04
// before being written itself.
std::string ModelEncode(const std::string& in) {
    std::string out;
    bool first = true, inRun = false;
    uint8_t last = 0;
    int run = 0;
    // A run of two is cheaper as a second plain byte than as a marker pair. Zero codes a literal
    // marker, and 1 is never passed because runs start at 2.
    auto emit = [&](int n, uint8_t v) {
        if (n == 0 || n > 2) {
            out += static_cast<char>(M);
            out += static_cast<char>(n);
        } else if (n == 2) {
            out += static_cast<char>(v);
        }
    };
    for (unsigned char b : in) {
        if (inRun) {
            // The count has to fit in one byte. An equal byte after 255 flushes the run and is
            // written plainly, so 300 bytes of A split into 255 and 45.
            if (b == last && run < 255) {
                ++run;
            } else {
                emit(run, last);
                last = b;
                if (b == M) emit(0, M);
                else out += static_cast<char>(b);
                inRun = false;
            }
        } else {
            // Markers are tested before repeats, so they never form a run: each one costs two
            // bytes.
            if (b == M) emit(0, b);
            else if (b == last && !first) {
                run = 2;
                inRun = true;
            } else out += static_cast<char>(b);
            last = b;
        }
        first = false;
    }
    // Input that ends inside a run still has its count pending.
    if (inRun) emit(run, last);
    return out;
}

std::string ModelDecode(const std::string& in) {
    std::string out;
    uint8_t last = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        const auto b = static_cast<uint8_t>(in[i]);
        if (b != M) {
            out += static_cast<char>(b);
        } else {
            // A marker as the very last byte has no count and is read as count 0, giving a literal
            // 0x94.
            const uint8_t n = i + 1 < in.size() ? static_cast<uint8_t>(in[++i]) : 0;
            if (n == 0) out += static_cast<char>(M);
            else out.append(n - 1u, static_cast<char>(last));
        }
        // After a marker pair b is still the marker, so a second pair right behind it repeats 0x94
        // and not the earlier byte.
        last = b;
    }
    return out;
}

// Kinds 0 to 2 give lengths up to 600, past the 255 limit of one count; the rest give 1 to 3. Only
// four other values are used, so neighbouring pieces often join into longer runs.
std::string RunnyInput(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < n) {
        const uint32_t kind = rng() % 8;
        const char value = kind == 0 ? static_cast<char>(M) : static_cast<char>(rng() % 4);
        const size_t len = kind < 3 ? 1 + rng() % 600 : 1 + rng() % 3;
        s.append(len, value);
        if (kind == 7) s += RandomBytes(rng() % 40, rng());
    }
    s.resize(n);
    return s;
}

std::string Code(const std::string& input, TCProcessMode mode, int32_t key = 0) {
    TBrevix c;
    c.SetKey(key);
    vcl::TMemoryStream source, dest;
    Fill(source, input);
    int32_t sum = 0;
    // When compressing, the count is far above the source size so that marker-heavy input may grow
    // without being refused; the end of the source ends the input.
    ProcessStreams(c, dest, source, mode == cmCompress ? INT32_MAX : static_cast<int32_t>(input.size()), 0, coRLE, sum,
                   mode, key != 0);
    // The checksum covers the plain bytes: the input when compressing, the output when expanding.
    EXPECT_EQ(static_cast<uint32_t>(sum), ByteSum(mode == cmCompress ? input : Contents(dest)));
    return Contents(dest);
}

}  // namespace

TEST(RleBlocks, MatchTheByteModelAcrossBlockBoundaries) {
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // Gives zero to three whole blocks plus a short tail: 8229 bytes for seed 1, 148 for seed
        // 4.
        const size_t n = 8192 * (seed % 4) + seed * 37;
        const std::string input = RunnyInput(n, seed);
        const std::string coded = Code(input, cmCompress);
        ASSERT_TRUE(coded == ModelEncode(input)) << "seed " << seed;
        ASSERT_TRUE(Code(coded, cmExpand) == input) << "seed " << seed;
        // Arbitrary bytes decode as the model says, also with a marker at a block's end.
        std::string junk = RunnyInput(n, seed + 100);
        // Index 8191 is the last byte of the first block, so the marker's count has to come from
        // the next one.
        if (junk.size() > 8192) junk[8191] = static_cast<char>(M);
        ASSERT_TRUE(Code(junk, cmExpand) == ModelDecode(junk)) << "seed " << seed;
    }
}

TEST(RleBlocks, LockedDataDecodesAcrossBlocks) {
    const int32_t key = 0x5A3C9617;
    const std::string input = RunnyInput(30000, 77);
    TBrevix c;
    c.SetKey(key);
    const std::string coded = c.CompressString(input, coRLE);
    // Had the coder fallen back to storing, the round trip would not exercise the RLE decoder.
    ASSERT_EQ(coded.substr(5, 3), "RLE");
    EXPECT_TRUE(c.ExpandString(coded) == input);
}

TEST(RleBlocks, CancellingEndsTheInputAtTheBlockRead) {
    TBrevix c;
    c.OnShowProgress = [](int32_t& p) {
        // Leaves the reports of 0 and 100 alone, so the run starts and is cancelled at the first
        // block's report, 40 for 8192 of 20000 bytes.
        if (p > 0 && p < 100) p = -1;
    };
    const std::string input = RunnyInput(20000, 5);
    vcl::TMemoryStream source, dest;
    Fill(source, input);
    int32_t sum = 0;
    ProcessStreams(c, dest, source, static_cast<int32_t>(input.size()), 0, coRLE, sum, cmCompress, false);
    EXPECT_EQ(dest.Size(), 0);  // the first block's read was cancelled before a byte was taken
}
