// LZH through the component: round trips of every size class, and damaged, truncated
// or cancelled expansions, which must end and be reported, never crash or run on.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "LzhTestSupport.h"

namespace brevix::test::lzh {
namespace {

std::string CompressWhole(const std::string& input, int32_t key) {
    TBrevix component;
    component.SetKey(key);
    vcl::TMemoryStream source;
    Fill(source, input);
    vcl::TMemoryStream dest;
    component.Compress(dest, source, coLZH);
    return Contents(dest);
}

std::string ExpandWhole(const std::string& compressed, int32_t key) {
    TBrevix component;
    component.SetKey(key);
    vcl::TMemoryStream source;
    Fill(source, compressed);
    vcl::TMemoryStream dest;
    component.Expand(dest, source);
    return Contents(dest);
}

// Every valid stream expands without being taken for cut short, whatever its size:
// around the look-ahead length, the window size and the engine's 8 KB blocks.
TEST(LzhRobustness, RoundTripsOfManySizes) {
    std::vector<size_t> sizes;
    for (size_t n = 0; n <= 130; ++n) sizes.push_back(n);
    for (size_t n : {4035, 4036, 4095, 4096, 4097, 8191, 8192, 8193, 16385, 70000}) sizes.push_back(n);
    const std::string text = Prose(300000, 31);
    ASSERT_GT(text.size(), 70000u);
    for (int32_t key : {0, -0x12345679}) {
        for (size_t n : sizes) {
            const std::string inputs[] = {text.substr(1000, n), Runs(n, static_cast<uint32_t>(n)),
                                          RandomBytes(n, static_cast<uint32_t>(n))};
            for (const std::string& input : inputs) {
                SCOPED_TRACE(testing::Message() << "size " << n << " key " << key);
                const std::string compressed = CompressWhole(input, key);
                ASSERT_TRUE(ExpandWhole(compressed, key) == input);
                if (&input == &inputs[0] && n >= 200) {
                    EXPECT_EQ(compressed.substr(5, 3), "LZH");
                }
            }
        }
    }
}

// Flipped bits, overwritten bytes, cut or extended coded data: expansion ends with at
// most one match beyond the requested size, and damage is reported as such.
TEST(LzhRobustness, DamagedDataEndsAndIsReported) {
    const std::string plain = Words(6000, 31) + Skewed(2000, 32);
    const std::string coded = Code(plain);
    const auto size = static_cast<int32_t>(plain.size());
    std::mt19937 rng(33);
    int reported = 0;
    const int kTrials = 600;
    for (int trial = 0; trial < kTrials; ++trial) {
        std::string damaged = coded;
        switch (trial % 4) {
            case 0:
                for (uint32_t k = 0, n = 1 + rng() % 3; k < n; ++k)
                    damaged[rng() % damaged.size()] ^= static_cast<char>(1u << (rng() % 8));
                break;
            case 1: damaged[rng() % damaged.size()] = static_cast<char>(rng()); break;
            case 2: damaged.resize(rng() % damaged.size()); break;
            default: damaged = RandomBytes(1 + rng() % 4000, rng()); break;
        }
        vcl::TMemoryStream dest;
        try {
            ExpandInto(dest, damaged, size, ByteSum(plain));
        } catch (const EBadChecksum&) {
            ++reported;
        }
        EXPECT_LE(dest.Size(), size + 59);
    }
    // A few changes may leave the data intact (padding bits) or sum up the same.
    EXPECT_GT(reported, kTrials * 9 / 10);
}

// A cut stream with a huge recorded size must not make a few bytes write gigabytes:
// the expander stops soon after the input ends and the data is reported as damaged,
// or as opened with the wrong key when it was locked.
TEST(LzhRobustness, CutStreamStopsSoonAfterItsEnd) {
    const std::string plain = Words(20000, 41);
    for (int32_t key : {0, 0x5A5A1234}) {
        SCOPED_TRACE(key);
        std::string coded = Code(plain, key);
        coded.resize(coded.size() / 2);
        vcl::TMemoryStream dest;
        if (key == 0) {
            EXPECT_THROW(ExpandInto(dest, coded, INT32_MAX, ByteSum(plain), key), EBadChecksum);
        } else {
            EXPECT_THROW(ExpandInto(dest, coded, INT32_MAX, ByteSum(plain), key), EInvalidKey);
        }
        EXPECT_LT(dest.Size(), static_cast<int64_t>(plain.size()));
        EXPECT_GT(dest.Size(), static_cast<int64_t>(plain.size() / 4));
    }
    // Nothing at all to read.
    vcl::TMemoryStream dest;
    EXPECT_THROW(ExpandInto(dest, "", 1000000, 1), EBadChecksum);
    EXPECT_LT(dest.Size(), 10000);
}

// Cancelling in the progress handler ends the input early: the expander still ends,
// and the output fails the checksum test.
TEST(LzhRobustness, CancelledExpansionFailsTheChecksum) {
    const std::string plain = Prose(300000, 31);
    const std::string coded = Code(plain);
    ASSERT_GT(coded.size(), 3u * 8192);
    TBrevix component;
    int calls = 0;
    component.OnShowProgress = [&calls](int32_t& percentage) {
        if (++calls == 3) percentage = -1;
    };
    vcl::TMemoryStream source;
    Fill(source, coded);
    vcl::TMemoryStream dest;
    EXPECT_THROW(
        component.DoExpand(dest, source, static_cast<int32_t>(coded.size()), static_cast<int32_t>(plain.size()),
                           static_cast<int32_t>(ByteSum(plain)), coLZH, "LZH", 0),
        EBadChecksum);
    EXPECT_LE(dest.Size(), static_cast<int64_t>(plain.size()) + 59);
}

}  // namespace
}  // namespace brevix::test::lzh
