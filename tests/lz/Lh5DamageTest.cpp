// Damaged, hostile and cut-short coded data for the -lh5- decoder: bad code tables are
// refused, nothing is read or written out of bounds, nothing runs without end, and a
// stream that ends early is reported as damaged.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "Lh5TestHelpers.h"
#include "support/FailingStream.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

// Builds a coded stream field by field, first bit first.
class BitWriter {
public:
    BitWriter& Put(int n, uint32_t value) {
        for (int i = n - 1; i >= 0; --i) {
            if (bits_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> (bits_ % 8)));
            ++bits_;
        }
        return *this;
    }
    std::string Bytes() const { return bytes_ + std::string(8, '\0'); }

private:
    std::string bytes_;
    int bits_ = 0;
};

// The start of a one-token block whose length-code section is given as n lengths.
BitWriter BlockWithLengthCode(std::initializer_list<uint32_t> lengths) {
    BitWriter w;
    w.Put(16, 1).Put(5, static_cast<uint32_t>(lengths.size()));
    int i = 0;
    for (uint32_t len : lengths) {
        if (len < 7) {
            w.Put(3, len);
        } else {
            w.Put(3, 7).Put(static_cast<int>(len) - 7, (1u << (len - 7)) - 1).Put(1, 0);
        }
        if (++i == 3) w.Put(2, 0);
    }
    return w;
}

}  // namespace

TEST(Lh5Damage, BadCodeTablesAreRefused) {
    struct Case {
        const char* what;
        std::string coded;
    };
    const Case cases[] = {
        // A single code of length 1 leaves half the code space empty.
        {"incomplete code", BlockWithLengthCode({1}).Bytes()},
        // Four codes of length 1 fill the code space twice over; their sum still
        // vanishes modulo 2^16, and the table would be written past its end.
        {"over-full code", BlockWithLengthCode({1, 1, 1, 1}).Bytes()},
        // 111 and thirteen more one bits: a length of 20.
        {"length above 16", BlockWithLengthCode({20, 1}).Bytes()},
        {"length-code single value 19", BitWriter().Put(16, 1).Put(5, 0).Put(5, 19).Bytes()},
        {"char single value 510", BitWriter().Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 510).Bytes()},
        {"position single value 14",
         BitWriter().Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 0).Put(9, 256).Put(4, 0).Put(4, 14).Bytes()},
        {"char count 511", BitWriter().Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 511).Bytes()},
        // Every length item is a long zero run (single length-code symbol 2): 509
        // zeros, then a run of 20 more than the alphabet has room for.
        {"zero run past symbol 509",
         BitWriter().Put(16, 1).Put(5, 0).Put(5, 2).Put(9, 510).Put(9, 489).Put(9, 0).Bytes()},
        // A char/length code with no symbol at all cannot decode a token.
        {"empty char code", BitWriter().Put(16, 1).Put(5, 0).Put(5, 0).Put(9, 3).Bytes()},
    };
    for (const Case& k : cases) {
        EXPECT_THROW(Lh5ExpandRaw(k.coded, 100), ELZHBadDecodeTable) << k.what;
    }
}

// A locked stream whose table is bad is reported as a key problem, like any bad
// locked data.
TEST(Lh5Damage, BadTableInLockedDataIsAKeyError) {
    TBrevix c;
    c.SetKey(1234);
    vcl::TMemoryStream source, dest;
    Fill(source, BlockWithLengthCode({1}).Bytes());
    EXPECT_THROW(c.DoExpand(dest, source, static_cast<int32_t>(source.Size()), 100, 0, coLZH5, "LH5", kLockedFlag),
                 EInvalidKey);
}

// Cut-short data reads as zero bits only for as long as a whole stream could need;
// then decoding stops and the data is damaged, whatever size the container claims.
TEST(Lh5Damage, StreamThatEndsEarlyIsDamaged) {
    const std::string input = WordText(60000, 9);
    const std::string coded = Lh5Code(input);
    struct Case {
        const char* what;
        std::string coded;
        int32_t size;
    };
    const Case cases[] = {
        {"half the stream", coded.substr(0, coded.size() / 2), static_cast<int32_t>(input.size())},
        {"no stream at all", std::string(), 1000},
        {"one byte claimed as 2 GB", Lh5Code("A"), INT32_MAX},
        {"a whole stream claimed longer", coded, static_cast<int32_t>(input.size()) + 100000},
    };
    for (const Case& k : cases) {
        bool truncated = false;
        const std::string out = Lh5ExpandRaw(k.coded, k.size, &truncated);
        EXPECT_TRUE(truncated) << k.what;
        EXPECT_LT(out.size(), input.size() + 300000) << k.what;  // bounded by the data, not the claim
        EXPECT_THROW(Lh5Expand(k.coded, k.size, ByteSum(input)), EBadChecksum) << k.what;
    }
}

// Valid streams of every size never count as cut short (the sizes cross the byte
// boundaries of the final padding).
TEST(Lh5Damage, WholeStreamsAreNeverCutShort) {
    const std::string text = WordText(5000, 4);
    for (size_t n = 1; n <= 600; n += 1) {
        const std::string input = text.substr(0, n);
        bool truncated = true;
        EXPECT_EQ(Lh5ExpandRaw(Lh5Code(input), static_cast<int32_t>(n), &truncated), input) << n;
        EXPECT_FALSE(truncated) << n;
    }
}

// Cancelling through the progress event ends the input: the expansion then fails the
// checksum test instead of running on.
TEST(Lh5Damage, CancelledExpansionFailsTheChecksum) {
    const std::string input = WordText(400000, 5);
    TBrevix c;
    vcl::TMemoryStream plain, packed, out;
    Fill(plain, input);
    c.Compress(packed, plain, coLZH5);
    packed.SetPosition(0);
    int calls = 0;
    c.OnShowProgress = [&calls](int32_t& percentage) {
        if (++calls == 3) percentage = -1;
    };
    EXPECT_THROW(c.Expand(out, packed), EBadChecksum);
    EXPECT_LT(out.Size(), static_cast<int64_t>(input.size()));
}

// Many random mutations of valid streams: each one decodes, is refused, or is found
// damaged; none may crash, hang or touch memory out of bounds.
TEST(Lh5Damage, MutatedStreamsAreHandledSafely) {
    const std::string inputs[] = {WordText(3000, 11), RandomBytes(1500, 12), DeepTreeInput().substr(14000, 3000),
                                  std::string(2000, 'q') + "tail"};
    std::mt19937 rng(2024);
    int refused = 0;
    for (const std::string& input : inputs) {
        const std::string coded = Lh5Code(input);
        for (int round = 0; round < 1500; ++round) {
            std::string bad = coded;
            const int edits = 1 + static_cast<int>(rng() % 4);
            for (int e = 0; e < edits; ++e) {
                const size_t at = rng() % bad.size();
                switch (rng() % 4) {
                    case 0: bad[at] = static_cast<char>(bad[at] ^ (1 << (rng() % 8))); break;
                    case 1: bad[at] = static_cast<char>(rng()); break;
                    case 2: bad.resize(at + 1); break;
                    default: bad.insert(at, 1, static_cast<char>(rng())); break;
                }
            }
            const auto size = static_cast<int32_t>(input.size() + rng() % 5000);
            try {
                Lh5ExpandRaw(bad, size);
            } catch (const ELZHBadDecodeTable&) {
                ++refused;
            }
        }
    }
    EXPECT_GT(refused, 0);
}

// A write that fails ends the expansion with the stream's error; the blocks written
// before it are the expanded data, and no block is written twice.
TEST(Lh5Damage, FailingWriteEndsTheExpansion) {
    const std::string input = WordText(100000, 6);
    const std::string coded = Lh5Code(input);
    TBrevix c;
    vcl::TMemoryStream source;
    FailingStream dest = FailingStream::ThrowingAtWrite(3);
    Fill(source, coded);
    EXPECT_THROW(c.DoExpand(dest, source, static_cast<int32_t>(coded.size()), static_cast<int32_t>(input.size()),
                            static_cast<int32_t>(ByteSum(input)), coLZH5, "LH5", 0),
                 std::runtime_error);
    EXPECT_EQ(Contents(dest), input.substr(0, 2 * 8192));
}
