// The quick -lh5- parses: hash tables of recent positions find matches, and how hard
// they look is all that tells the levels apart.
//   fastest  one position per hash of five bytes, taken greedily
//   fast     chains of positions per hash of four bytes, a few tried, taken greedily
//   normal   longer chains, and a match waits one byte for a longer one (lazy); the
//            latest position per three bytes stands in when the chains find nothing
#include <algorithm>

#include "lz/Lh5HashTables.h"
#include "lz/Lh5Levels.h"

namespace brevix::lh5 {

namespace {

struct TSearch {
    int MaxChain;         // positions tried per search
    int GoodLength;       // a match this long already tries a quarter of them
    unsigned Nice;        // a match this long ends the search
    unsigned MaxLazy;     // a match this long is taken without looking one byte on
    unsigned FarLength3;  // a three-byte match further back costs more than its literals
    unsigned MaxInsert;   // positions inside longer matches are left out of the chains
    bool Lazy;
    bool FourBytes;   // chains by four bytes: shorter, but without three-byte matches
    bool ThreeBytes;  // ... which a table of the latest position per three bytes adds back
};

constexpr TSearch kFast{8, 8, 64, 0, 2048, 64, false, true, false};
constexpr TSearch kNormal{24, 8, 64, 64, 2048, LH5_MAXMATCH, true, true, true};

struct TFound {
    unsigned Length = 0;
    unsigned Distance = 0;
};

// Longest match at p (absolute position `at`) longer than `best`, trying the chain
// from `candidate` on; a Length of 0 when none is.
template <TSearch s, class Tables>
inline TFound Search(const Tables& tables, const uint8_t* p, uint32_t at, uint32_t candidate, unsigned limit,
                     unsigned best) {
    TFound found;
    int tries = best >= static_cast<unsigned>(s.GoodLength) ? s.MaxChain / 4 : s.MaxChain;
    while (tries-- > 0) {
        const uint32_t distance = at - candidate;
        if (distance > kMaxDistance) break;  // also the end of the chain: empty entries are far away
        const uint8_t* q = p - distance;
        if (q[best] == p[best] && q[0] == p[0]) {
            const unsigned n = MatchLength(q, p, limit);
            if (n > best && (n > 3 || distance <= s.FarLength3)) {
                best = n;
                found = {n, distance};
                if (n >= s.Nice || n == limit) break;
            }
        }
        candidate = tables.Previous(candidate);
    }
    if constexpr (s.ThreeBytes) {
        if (best >= LH5_THRESHOLD) return found;
        const uint32_t distance = at - tables.LastOfThree();
        if (distance <= s.FarLength3) {
            const unsigned n = MatchLength(p - distance, p, limit);
            if (n >= LH5_THRESHOLD) found = {n, distance};
        }
    }
    return found;
}

// Fast and normal; each level gets a loop of its own, without the branches of the other.
template <TSearch s>
void ChainParse(TCodingEngine& engine, Lh5HashState& state) {
    Lh5HashTables<s.FourBytes, s.ThreeBytes> tables(state, HashBits(engine.InputLeft()));
    Lh5Text text(engine, state.text.get());
    Lh5TokenBlock out(engine, state.Tokens());
    Lh5Text::TView v = text.View();
    int i = 0;
    // Enters the positions of [from, to) that can start a match.
    auto insertRange = [&](int from, int to) {
        to = std::min(to, v.End - 2);
        for (int k = from; k < to; ++k) tables.Insert(v.Data + k, v.Absolute(k), false);
    };
    // Brings in more text when i needs it; false at the end.
    auto more = [&]() {
        if (i < v.Safe) return true;
        text.Ensure(i);
        v = text.View();
        return i < v.End;
    };
    if constexpr (!s.Lazy) {
        while (more()) {
            const int left = v.End - i;
            TFound m;
            if (left >= LH5_THRESHOLD) {
                const uint32_t at = v.Absolute(i);
                const uint32_t candidate = tables.Insert(v.Data + i, at);
                m = Search<s>(tables, v.Data + i, at, candidate, std::min<unsigned>(left, LH5_MAXMATCH), 2);
            }
            if (m.Length == 0) {
                out.Literal(v.Data[i++]);
                continue;
            }
            out.Match(m.Length, m.Distance);
            const int len = static_cast<int>(m.Length);
            if (len <= static_cast<int>(s.MaxInsert)) {
                insertRange(i + 1, i + len);
            } else {
                const int h = static_cast<int>(s.MaxInsert) / 2;
                insertRange(i + 1, i + h);
                insertRange(i + len - h, i + len);
            }
            i += len;
        }
        out.Finish();
        return;
    }

    // The match found at the byte before i, waiting to see whether i offers a longer one.
    TFound waiting;
    bool literalWaits = false;  // the byte before i has no token yet
    while (more()) {
        const int left = v.End - i;
        TFound m;
        if (left >= LH5_THRESHOLD) {
            const uint32_t at = v.Absolute(i);
            const uint32_t candidate = tables.Insert(v.Data + i, at);
            if (waiting.Length < s.MaxLazy) {
                m = Search<s>(tables, v.Data + i, at, candidate, std::min<unsigned>(left, LH5_MAXMATCH),
                              std::max(waiting.Length, 2u));
            }
        }
        if (waiting.Length != 0 && m.Length == 0) {
            out.Match(waiting.Length, waiting.Distance);
            const int next = i - 1 + static_cast<int>(waiting.Length);
            insertRange(i + 1, next);
            i = next;
            waiting = {};
            literalWaits = false;
            continue;
        }
        if (literalWaits) out.Literal(v.Data[i - 1]);
        waiting = m;
        literalWaits = true;
        ++i;
    }
    if (literalWaits) out.Literal(v.Data[i - 1]);
    out.Finish();
}

}  // namespace

void CompressFastest(TCodingEngine& engine, Lh5HashState& state) {
    const int bits = HashBits(engine.InputLeft());
    uint32_t* head = state.head.get();
    std::fill_n(head, size_t{1} << bits, 0u);
    Lh5Text text(engine, state.text.get());
    Lh5TokenBlock out(engine, state.Tokens());
    Lh5Text::TView v = text.View();
    int i = 0;
    for (;;) {
        if (i >= v.Safe) {
            text.Ensure(i);
            v = text.View();
            if (i >= v.End) break;
        }
        const int left = v.End - i;
        const uint8_t* p = v.Data + i;
        if (left >= 5) {
            const uint32_t at = v.Absolute(i);
            uint32_t& slot = head[Hash5(p, bits)];
            const uint32_t distance = at - slot;
            slot = at;
            if (distance <= kMaxDistance) {
                const unsigned n = MatchLength(p - distance, p, std::min<unsigned>(left, LH5_MAXMATCH));
                if (n >= LH5_THRESHOLD) {
                    out.Match(n, distance);
                    i += static_cast<int>(n);
                    // The match's last positions join the table: the next repeat often starts there.
                    if (n > 4) {
                        head[Hash5(v.Data + i - 2, bits)] = v.Absolute(i - 2);
                        head[Hash5(v.Data + i - 1, bits)] = v.Absolute(i - 1);
                    }
                    continue;
                }
            }
        }
        out.Literal(*p);
        ++i;
    }
    out.Finish();
}

void CompressFast(TCodingEngine& engine, Lh5HashState& state) { ChainParse<kFast>(engine, state); }
void CompressNormal(TCodingEngine& engine, Lh5HashState& state) { ChainParse<kNormal>(engine, state); }

}  // namespace brevix::lh5
