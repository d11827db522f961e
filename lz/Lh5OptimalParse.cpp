// The smallest -lh5- output this library makes: each block's matches are all gathered
// first, then the cheapest way through the block is found by pricing every literal and
// match with the code lengths its own tokens would give. The prices come from a first
// greedy pass and are refined by parsing again with the counts of the last parse.
#include <algorithm>
#include <memory>

#include "lz/Lh5HashTables.h"
#include "lz/Lh5Levels.h"

namespace brevix::lh5 {

namespace {

constexpr int kBlockBytes = static_cast<int>(kMaxBlockTokens);  // input bytes per block: never more tokens
constexpr int kMaxChain = 1024;                                 // positions tried per search
constexpr unsigned kSkipLength = LH5_MAXMATCH;                  // positions inside a match this long are not searched
constexpr size_t kMaxMatchesPerPosition = 16;                   // bounds the block's match list
constexpr int kPasses = 3;                                      // parses per block after the first greedy one
constexpr uint32_t kUnseenPrice = 16;                           // bits assumed for a symbol the last parse did not use

inline uint32_t Match(unsigned length, unsigned distance) { return length << 16 | distance; }
inline unsigned LengthOf(uint32_t match) { return match >> 16; }
inline unsigned DistanceOf(uint32_t match) { return match & 0xFFFF; }

// Bits of each symbol under the codes that the counts give.
class Prices {
public:
    void From(const Lh5BlockCoder& counts) {
        std::copy_n(counts.char_freq.begin(), LH5_NC, scratch_.char_freq.begin());
        std::copy_n(counts.position_freq.begin(), LH5_NP, scratch_.position_freq.begin());
        scratch_.buildtree(LH5_NC, scratch_.char_freq.data(), scratch_.char_len.data(), scratch_.char_code.data());
        for (int s = 0; s < LH5_NC; ++s) symbol_[s] = Bits(scratch_.char_len[s]);
        scratch_.buildtree(LH5_NP, scratch_.position_freq.data(), scratch_.position_len.data(),
                           scratch_.position_code.data());
        for (int j = 0; j < LH5_NP; ++j) position_[j] = Bits(scratch_.position_len[j]) + (j > 1 ? j - 1 : 0);
    }
    uint32_t Literal(uint8_t byte) const { return symbol_[byte]; }
    uint32_t Length(unsigned length) const { return symbol_[length + 256 - LH5_THRESHOLD]; }
    uint32_t Distance(unsigned distance) const { return position_[PositionSymbol(distance - 1)]; }

private:
    // A code of no bits is the block's only symbol; an unused one gets a guess.
    static uint32_t Bits(uint8_t length) { return length != 0 ? length : kUnseenPrice; }
    Lh5BlockCoder scratch_;
    uint32_t symbol_[LH5_NC];
    uint32_t position_[LH5_NP];
};

class OptimalParse {
public:
    OptimalParse(TCodingEngine& engine, Lh5OptimalState& state)
        : state_(state),
          tables_(state, HashBits(engine.InputLeft())),
          text_(engine, state.text.get()),
          out_(engine, state.Tokens()) {}

    void Run() {
        while (Gather() > 0) {
            ParseBlock();
            out_.Send();
        }
        out_.Finish();
    }

private:
    // Reads the next block's bytes and, per position, its matches with rising lengths
    // (each the nearest of its length). Returns the number of bytes.
    int Gather() {
        state_.bytes.clear();
        state_.firstMatch.clear();
        state_.matches.clear();
        Lh5Text::TView v = text_.View();
        const uint8_t* d = v.Data;
        unsigned skip = 0;
        int n = 0;
        for (; n < kBlockBytes; ++n, ++i_) {
            if (i_ >= v.Safe) {
                text_.Ensure(i_);
                v = text_.View();
            }
            const int left = v.End - i_;
            if (left <= 0) break;
            state_.bytes.push_back(d[i_]);
            state_.firstMatch.push_back(static_cast<uint32_t>(state_.matches.size()));
            if (left < LH5_THRESHOLD) continue;
            const uint32_t at = v.Absolute(i_);
            uint32_t candidate = tables_.Insert(d + i_, at);
            if (skip > 0) {
                --skip;
                continue;
            }
            const unsigned limit = static_cast<unsigned>(std::min({left, LH5_MAXMATCH, kBlockBytes - n}));
            if (limit < LH5_THRESHOLD) continue;
            const uint8_t* p = d + i_;
            unsigned best = LH5_THRESHOLD - 1;
            for (int tries = kMaxChain; tries > 0; --tries) {
                const uint32_t distance = at - candidate;
                if (distance > kMaxDistance) break;
                const uint8_t* q = p - distance;
                if (q[best] == p[best] && q[0] == p[0]) {
                    const unsigned length = MatchLength(q, p, limit);
                    if (length > best) {
                        best = length;
                        // Past the cap the last entry gives way to the longer match, whose
                        // distance then prices the lengths between them too.
                        if (state_.matches.size() - state_.firstMatch.back() == kMaxMatchesPerPosition)
                            state_.matches.back() = Match(length, distance);
                        else state_.matches.push_back(Match(length, distance));
                        if (length == limit) break;
                    }
                }
                candidate = tables_.Previous(candidate);
            }
            if (best >= kSkipLength) skip = best - 1;
        }
        state_.firstMatch.push_back(static_cast<uint32_t>(state_.matches.size()));
        return n;
    }

    // Chooses the block's tokens and hands them to the block writer.
    void ParseBlock() {
        const int n = static_cast<int>(state_.bytes.size());
        state_.cost.resize(static_cast<size_t>(n) + 1);
        state_.choice.resize(static_cast<size_t>(n));

        // First prices: counts of a greedy parse taking each position's longest match.
        Lh5BlockCoder& counts = out_.Coder();
        for (int i = 0; i < n;) {
            const uint32_t first = state_.firstMatch[i], last = state_.firstMatch[i + 1];
            if (first == last) {
                ++counts.char_freq[state_.bytes[i++]];
                continue;
            }
            const uint32_t m = state_.matches[last - 1];
            ++counts.char_freq[LengthOf(m) + 256 - LH5_THRESHOLD];
            ++counts.position_freq[PositionSymbol(DistanceOf(m) - 1)];
            i += static_cast<int>(LengthOf(m));
        }
        for (int pass = 0; pass < kPasses; ++pass) {
            prices_.From(counts);
            counts.ClearCounts();
            Price(n);
            Count(n, counts);
        }
        counts.ClearCounts();
        for (int i = 0; i < n;) {
            const uint32_t c = state_.choice[i];
            if (c == 0) {
                out_.Literal(state_.bytes[i++]);
            } else {
                out_.Match(LengthOf(c), DistanceOf(c));
                i += static_cast<int>(LengthOf(c));
            }
        }
    }

    // Cheapest way from each position to the block's end.
    void Price(int n) {
        uint32_t* cost = state_.cost.data();
        cost[n] = 0;
        for (int i = n - 1; i >= 0; --i) {
            uint32_t best = cost[i + 1] + prices_.Literal(state_.bytes[i]);
            uint32_t choice = 0;
            unsigned length = LH5_THRESHOLD;
            for (uint32_t k = state_.firstMatch[i]; k < state_.firstMatch[i + 1]; ++k) {
                const uint32_t m = state_.matches[k];
                const unsigned distance = DistanceOf(m);
                const uint32_t distancePrice = prices_.Distance(distance);
                for (; length <= LengthOf(m); ++length) {
                    const uint32_t c = prices_.Length(length) + distancePrice + cost[i + static_cast<int>(length)];
                    if (c < best) {
                        best = c;
                        choice = Match(length, distance);
                    }
                }
            }
            cost[i] = best;
            state_.choice[i] = choice;
        }
    }

    // Counts the tokens of the chosen parse.
    void Count(int n, Lh5BlockCoder& counts) const {
        for (int i = 0; i < n;) {
            const uint32_t c = state_.choice[i];
            if (c == 0) {
                ++counts.char_freq[state_.bytes[i++]];
            } else {
                ++counts.char_freq[LengthOf(c) + 256 - LH5_THRESHOLD];
                ++counts.position_freq[PositionSymbol(DistanceOf(c) - 1)];
                i += static_cast<int>(LengthOf(c));
            }
        }
    }

    Lh5OptimalState& state_;
    Lh5HashTables<false> tables_;
    Lh5Text text_;
    Lh5TokenBlock out_;
    Prices prices_;
    int i_ = 0;  // text index of the next byte to gather
};

}  // namespace

void CompressMax(TCodingEngine& engine, Lh5OptimalState& state) {
    auto parse = std::make_unique<OptimalParse>(engine, state);
    parse->Run();
}

}  // namespace brevix::lh5
