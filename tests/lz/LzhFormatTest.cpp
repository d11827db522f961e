// The LZH coded format: fixed vectors, the greedy longest-match parse, long Huffman
// codes, and a pin of the exact output.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>

#include "lz/LzhDecoder.h"
#include "lz/LzhEncoder.h"
#include "LzhTestSupport.h"
#include "support/Pinned.h"

namespace brevix::test::lzh {
namespace {

using brevix::lzh::LzhDecoder;
using brevix::lzh::LzhEncoder;
using brevix::test::lzh::BoundEngine;

std::string Hex(const std::string& s) {
    static const char* const digits = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : s) {
        if (!h.empty()) h += ' ';
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

TEST(LzhFormat, KnownVectors) {
    struct Case {
        std::string input;
        std::string coded;
    };
    const Case cases[] = {
        {"", ""},
        {"A", "E6 80"},  // a 9-bit literal code, then the padding
        // One match of length 10 at distance 1: the 60 spaces before the data are in the
        // dictionary from the start.
        {std::string(10, ' ') + "x", "93 00 02 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.input));
        const std::string coded = Code(c.input);
        EXPECT_EQ(Hex(coded), c.coded);
        EXPECT_EQ(Expand(coded, static_cast<int32_t>(c.input.size()), ByteSum(c.input)), c.input);
    }
}

// A match that runs past the requested size is written whole, so expanding a prefix
// shows where the tokens end: a run is one literal, then matches of 60, the last shorter.
// ---- white-box access: the coder's own operations on an engine bound to memory ----

struct Token {
    int length;    // 1 for a literal
    int position;  // distance - 1 of a match
};

std::vector<Token> Tokens(const std::string& coded, size_t size) {
    BoundEngine bound(coded);
    LzhDecoder state(bound.engine);
    state.code_.Allocate(true);
    state.code_.StartHuff();
    std::vector<Token> tokens;
    for (size_t produced = 0; produced < size;) {
        const int symbol = state.DecodeChar();
        if (symbol < 256) {
            tokens.push_back({1, 0});
            ++produced;
        } else {
            tokens.push_back({symbol - 253, state.DecodePosition()});
            produced += static_cast<size_t>(symbol - 253);
        }
    }
    return tokens;
}

TEST(LzhFormat, LongRunIsOneLiteralThenFullLengthMatches) {
    const size_t size = 1 + 60 * 20 + 25;
    const std::string run(size, 'a');
    const std::string coded = Code(run);
    ASSERT_EQ(Expand(coded, static_cast<int32_t>(size), ByteSum(run)), run);
    const std::vector<Token> tokens = Tokens(coded, size);
    ASSERT_EQ(tokens.size(), 22u);
    EXPECT_EQ(tokens[0].length, 1);
    for (size_t i = 1; i < 21; ++i) EXPECT_EQ(tokens[i].length, 60) << i;
    EXPECT_EQ(tokens[21].length, 25);
}

// The encoder must take the longest match the dictionary holds at every step: the 60
// spaces before the data and the last 4036 positions. Checked against a brute-force
// search over every earlier occurrence of the next three bytes.
TEST(LzhFormat, EveryTokenIsTheLongestMatchInTheWindow) {
    std::vector<std::string> inputs = {Words(40000, 1) + Runs(6000, 2) + Skewed(6000, 3) + Words(8000, 4),
                                       std::string(70, ' ') + Words(3000, 5), Skewed(20000, 6)};
    for (size_t n : {1, 2, 3, 59, 60, 61, 119}) inputs.push_back(Words(n, 7));

    for (const std::string& data : inputs) {
        SCOPED_TRACE(data.size());
        const std::string coded = Code(data);
        ASSERT_EQ(Expand(coded, static_cast<int32_t>(data.size()), ByteSum(data)), data);
        const std::vector<Token> tokens = Tokens(coded, data.size());

        const std::string v = std::string(60, ' ') + data;  // the dictionary's view
        std::map<uint32_t, std::vector<size_t>> seen;       // 3-byte prefix -> positions in v
        auto prefix = [&v](size_t p) {
            return static_cast<uint32_t>(static_cast<unsigned char>(v[p])) << 16 |
                   static_cast<uint32_t>(static_cast<unsigned char>(v[p + 1])) << 8 |
                   static_cast<unsigned char>(v[p + 2]);
        };
        size_t indexed = 0;  // positions of v below this are in `seen`
        size_t at = 60;
        for (size_t t = 0; t < tokens.size(); ++t) {
            for (; indexed < at; ++indexed)
                if (indexed + 2 < v.size()) seen[prefix(indexed)].push_back(indexed);
            const size_t remaining = v.size() - at;
            const size_t limit = std::min<size_t>(60, remaining);
            size_t best = 0;
            if (limit >= 3) {
                const size_t oldest = at >= 4036 ? at - 4036 : 0;
                const auto it = seen.find(prefix(at));
                if (it != seen.end()) {
                    for (auto p = it->second.rbegin(); p != it->second.rend() && *p >= oldest; ++p) {
                        size_t n = 0;
                        while (n < limit && v[*p + n] == v[at + n]) ++n;
                        best = std::max(best, n);
                    }
                }
            }
            const int expected = best >= 3 ? static_cast<int>(best) : 1;
            ASSERT_EQ(tokens[t].length, expected) << "token " << t << " at data offset " << at - 60;
            if (expected > 1) {
                const size_t from = at - static_cast<size_t>(tokens[t].position) - 1;
                EXPECT_GE(from, at >= 4036 ? at - 4036 : 0) << "token " << t;
            }
            at += static_cast<size_t>(expected);
        }
        EXPECT_EQ(at, v.size());
    }
}

// Literals with Fibonacci-like frequencies among many rare symbols make the adaptive
// tree a deep chain: the rare symbols' codes grow past 16 bits. They must be written
// whole, decode, and let an independent decoder read the stream.
TEST(LzhFormat, CodesLongerThan16BitsAreWrittenWhole) {
    // Relative frequencies falling by a factor of about 1.8 from one symbol to the next.
    const int weight[] = {1000, 556, 309, 171, 95, 53, 29, 16, 9, 5};
    const int kFrequent = sizeof weight / sizeof weight[0];
    int total = 0;
    for (int w : weight) total += w;
    int credit[kFrequent] = {};

    BoundEngine bound;
    LzhEncoder state(bound.engine);
    state.code_.Allocate(false);
    state.code_.StartHuff();
    std::string plain;
    int longest = 0;
    int longCodes = 0;
    for (int n = 0; n < 300000; ++n) {
        int symbol;
        if (n % 200 == 199) {
            symbol = 128 + (n / 200) % 128;  // a rare literal
        } else {
            int pick = 0;  // the symbol furthest behind its share
            for (int i = 0; i < kFrequent; ++i) {
                credit[i] += weight[i];
                if (credit[i] > credit[pick]) pick = i;
            }
            credit[pick] -= total;
            symbol = 'A' + pick;
        }
        int length = 0;
        for (int k = state.code_.huff_parent[symbol + brevix::lzh::LZH_TREE_SIZE]; k != brevix::lzh::LZH_ROOT;
             k = state.code_.huff_parent[k])
            ++length;
        longest = std::max(longest, length);
        if (length > 16) ++longCodes;
        state.EncodeChar(symbol);
        plain.push_back(static_cast<char>(symbol));
    }
    state.EncodeEnd();
    const std::string coded = bound.Output();

    EXPECT_GT(longest, 16);
    EXPECT_GT(longCodes, 100);
    EXPECT_EQ(Expand(coded, static_cast<int32_t>(plain.size()), ByteSum(plain)), plain);
    BREVIX_REQUIRE_LHASA();
    EXPECT_TRUE(ExtractWithLhasa(coded, plain) == plain);
}

std::string ExpandPinned(const std::string& coded, const std::string& input) {
    return Expand(coded, static_cast<int32_t>(input.size()), ByteSum(input));
}

// Pins the exact coded bytes of a varied input long enough to rebuild the Huffman tree
// several times, so that a faster coder cannot drift by one bit.
TEST(LzhFormat, OutputIsPinned) {
    const std::string input = Words(200000, 11) + Runs(40000, 12) + Skewed(60000, 13) + Words(30000, 14);
    const std::string coded = Code(input);
    EXPECT_EQ(coded.size(), 72427u);
    EXPECT_EQ(Fnv1a(coded), 0x8aec16105057dbbcull);
}

// Edge inputs for the window and the trees: a run far longer than the longest match,
// data with no matches, a period that makes strings equal over the whole match length
// (the older position leaves the tree), and sizes around the start of the data in the
// window (4,036) and a whole window (4,096).
TEST(LzhFormat, OutputOnEdgeInputsIsPinned) {
    const EdgeInputShape shape{50000, 16, 1501, 15, 30000, {4036, 4096}, [](size_t n) { return Words(n, 17); }};
    const std::vector<PinnedCase> cases = EdgeInputs(shape, {
                                                                {2125, 0xdff104a84144dfbcull},   // long run
                                                                {50141, 0xe27969ab0d402572ull},  // incompressible
                                                                {2483, 0x83c49245af39bb14ull},   // periodic
                                                                {1096, 0x5b50cc5ef3ef7b5eull},   // 4035
                                                                {1096, 0x51ab955eee316619ull},   // 4036
                                                                {1096, 0x42cd4d5ee67783ccull},   // 4037
                                                                {1110, 0xc9f8c68fcc0010f0ull},   // 4095
                                                                {1111, 0x319b4257a3f53512ull},   // 4096
                                                                {1111, 0x79149257cd0ee70eull},   // 4097
                                                            });
    ExpectPinned(
        cases, [](const std::string& input) { return Code(input); }, ExpandPinned);
}

}  // namespace
}  // namespace brevix::test::lzh
