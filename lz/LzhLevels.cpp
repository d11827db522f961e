// LZH compression at the levels other than the reference: the same tokens through the
// same adaptive code, chosen by a hash-chain search instead of the reference dictionary.
//   fastest, fast  greedy: the longest match among the newest few candidates;
//   normal         lazy: a match is put off by one byte when the next one is longer;
//   max            a parse of shortest coded length, priced with the code as it stands.
#include <algorithm>
#include <array>
#include <vector>

#include "lz/LzCoders.h"
#include "lz/LzhChainFinder.h"
#include "lz/LzhEncoder.h"

namespace brevix {

namespace lzh {

namespace {

struct ChainLevel {
    unsigned chain;   // candidates looked at per search
    unsigned enough;  // a match this long ends the search
    bool lazy;
    // With lazy matching: a match already this long is taken without looking further.
    unsigned takeAtOnce;
    // Greedy: the positions inside a longer match stay out of the chains, all but the
    // first; where matches are long, the insertions cost more than they find.
    unsigned insertAll;
};

constexpr ChainLevel kFastest{4, 32, false, 0, 16};
constexpr ChainLevel kFast{5, 32, false, 0, 32};
constexpr ChainLevel kNormal{8, LZH_MAX_MATCH, true, 16, LZH_MAX_MATCH};

// The optimal parse: positions parsed at once, between which the prices follow the
// code; candidates looked at per position.
constexpr unsigned kParseSpan = 4096;
constexpr unsigned kMaxChain = 512;

// The length in bits of each symbol's code as the adaptive tree stands: its leaf's depth.
// A parent lies above its children in the node order, so one walk down from the root
// sees every parent before its children.
std::array<uint8_t, LZH_SYMBOLS> SymbolBits(const LzhHuffman& code) {
    const int16_t* const son = code.huff_son.get();
    std::array<uint8_t, LZH_TREE_SIZE> depth{};
    std::array<uint8_t, LZH_SYMBOLS> bits{};
    for (int k = LZH_ROOT; k >= 0; --k) {
        const int child = son[k];
        if (child >= LZH_TREE_SIZE) {
            bits[child - LZH_TREE_SIZE] = depth[k];
        } else {
            depth[child] = depth[child + 1] = static_cast<uint8_t>(depth[k] + 1);
        }
    }
    return bits;
}

// Bytes the parses want in view ahead of the position coded: a longest match and the
// word the comparisons read past it.
constexpr unsigned kAhead = LZH_MAX_MATCH + 8;

template <int kHashBytes>
class LevelCompressor {
    using Finder = LzhChainFinder<kHashBytes>;

public:
    explicit LevelCompressor(TCodingEngine& engine) : out_(engine), finder_(engine) {
        out_.code_.Allocate(false);
        out_.code_.StartHuff();
    }

    // The whole input coded, by the greedy or lazy parse or by the parse of fewest bits.
    void RunChains(const ChainLevel& level);
    void RunOptimal();

private:
    void Literal(uint32_t position) { out_.EncodeChar(*finder_.At(position)); }
    void Match(const LzhMatch& m) {
        out_.EncodeChar(static_cast<int>(m.length) + 253);
        out_.EncodePosition(m.distance - 1);
    }
    // The spaces before the data go into the chains once the first data bytes are in.
    bool Start() {
        if (finder_.Ensure(Finder::kDataStart, kAhead) == 0) return false;
        finder_.InsertRange(Finder::kFirstSpace, Finder::kDataStart);
        return true;
    }

    LzhSymbolWriter out_;
    Finder finder_;
};

template <int kHashBytes>
void LevelCompressor<kHashBytes>::RunChains(const ChainLevel& level) {
    if (!Start()) return;
    uint32_t pos = Finder::kDataStart;
    // Lazy matching keeps the match found one byte back, not yet coded.
    LzhMatch pending;
    bool literalPending = false;
    for (;;) {
        const unsigned avail = finder_.Ensure(pos, kAhead, pos - 1);
        if (avail == 0) break;
        const unsigned maxLength = std::min<unsigned>(avail, LZH_MAX_MATCH);
        if (!level.lazy) {
            const LzhMatch m = finder_.Longest(pos, maxLength, level.chain, level.enough);
            if (m.length == 0) {
                Literal(pos);
                finder_.Insert(pos);
                ++pos;
            } else {
                Match(m);
                finder_.InsertRange(pos, m.length <= level.insertAll ? pos + m.length : pos + 1);
                pos += m.length;
            }
            continue;
        }
        LzhMatch m;
        if (pending.length < level.takeAtOnce) {
            // A search that cannot beat the pending match is cut short.
            m = finder_.Longest(pos, maxLength, pending.length >= 8 ? level.chain / 4 : level.chain, level.enough);
        }
        finder_.Insert(pos);
        if (pending.length != 0 && m.length <= pending.length) {
            // The match one byte back is as good: it is coded, and the bytes it covers
            // after this one go into the chains.
            Match(pending);
            const uint32_t next = pos - 1 + pending.length;
            finder_.InsertRange(pos + 1, next);
            pos = next;
            pending = {};
            literalPending = false;
            continue;
        }
        if (literalPending) Literal(pos - 1);
        pending = m;
        literalPending = true;
        ++pos;
    }
    if (pending.length != 0) {
        Match(pending);
    } else if (literalPending) {
        Literal(pos - 1);
    }
    out_.EncodeEnd();
}

// Each span is parsed for the fewest bits with the code's present lengths: the cheapest
// way to each position from the span's start, over a literal or any match the chains
// give (the nearest for each length, which has the shortest position code).
template <int kHashBytes>
void LevelCompressor<kHashBytes>::RunOptimal() {
    if (!Start()) return;
    std::vector<uint32_t> cost(kParseSpan + 1);
    std::vector<uint8_t> stepLength(kParseSpan + 1);
    std::vector<uint16_t> stepDistance(kParseSpan + 1);
    std::vector<uint16_t> path;
    path.reserve(kParseSpan);
    uint32_t pos = Finder::kDataStart;
    for (;;) {
        const unsigned avail = finder_.Ensure(pos, kParseSpan + kAhead);
        if (avail == 0) break;
        const unsigned n = std::min(avail, kParseSpan);
        const std::array<uint8_t, LZH_SYMBOLS> bits = SymbolBits(out_.code_);
        std::fill(cost.begin() + 1, cost.begin() + n + 1, UINT32_MAX);
        cost[0] = 0;
        for (unsigned i = 0; i < n; ++i) {
            const uint32_t here = cost[i];
            const uint32_t literal = here + bits[*finder_.At(pos + i)];
            if (literal < cost[i + 1]) {
                cost[i + 1] = literal;
                stepLength[i + 1] = 1;
            }
            unsigned covered = LZH_THRESHOLD;
            // Matches end with the span, so that its parse is complete.
            const unsigned maxLength = std::min<unsigned>(LZH_MAX_MATCH, n - i);
            finder_.ForEachLonger(pos + i, maxLength, kMaxChain, [&](unsigned length, unsigned distance) {
                const uint32_t base = here + 6 + POS_CODE_LEN[(distance - 1) >> 6];
                for (unsigned l = covered + 1; l <= length; ++l) {
                    const uint32_t c = base + bits[l + 253];
                    if (c < cost[i + l]) {
                        cost[i + l] = c;
                        stepLength[i + l] = static_cast<uint8_t>(l);
                        stepDistance[i + l] = static_cast<uint16_t>(distance);
                    }
                }
                covered = length;
                return true;
            });
            finder_.Insert(pos + i);
        }
        path.clear();
        for (unsigned at = n; at > 0; at -= stepLength[at]) path.push_back(static_cast<uint16_t>(at));
        unsigned from = 0;
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            const unsigned to = *it;
            if (to - from == 1) {
                Literal(pos + from);
            } else {
                Match({to - from, stepDistance[to]});
            }
            from = to;
        }
        pos += n;
    }
    out_.EncodeEnd();
}

}  // namespace

}  // namespace lzh

void CompressLZH(TCodingEngine& engine, TCompressionLevel level) {
    using namespace lzh;
    if (level == clReference) {
        CompressLZH(engine);
        return;
    }
    // The greedy levels search so few candidates that chains of 4-byte hashes, free of
    // those matching 3 bytes only, find longer matches; the lazy and fewest-bits parses
    // gain more from the 3-byte matches on text of a small vocabulary.
    switch (level) {
        case clFastest: LevelCompressor<4>(engine).RunChains(kFastest); break;
        case clFast: LevelCompressor<4>(engine).RunChains(kFast); break;
        case clMax: LevelCompressor<3>(engine).RunOptimal(); break;
        case clNormal:
        default: LevelCompressor<3>(engine).RunChains(kNormal); break;
    }
}

}  // namespace brevix
