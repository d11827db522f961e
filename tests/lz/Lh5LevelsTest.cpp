// The -lh5- levels beside the reference one: every level's stream is walked by a strict
// reader that checks what any decoder may rely on (block sizes, complete codes of at
// most 16 bits, no copy from before the first byte) and rebuilds the input from it; our
// decoder must rebuild it too. State kept in the engine must not leak between runs.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Lh5TestHelpers.h"
#include "core/Brevix.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

// Reads a stream the way the format defines it and refuses anything a decoder could
// stumble on; returns the rebuilt bytes or the first fault.
class StrictReader {
public:
    // Keeps a reference to the coded string, not a copy, so that string must outlive the reader.
    explicit StrictReader(const std::string& coded) : coded_(coded) {}

    // Walks block after block until size bytes are rebuilt. A fault returns an empty string, so
    // callers must look at Error() as well. Neither the bit position nor the error is reset, so
    // each stream needs a new reader.
    std::string Read(size_t size) {
        std::string out;
        while (out.size() < size) {
            const unsigned tokens = Bits(16);
            if (tokens == 0) return Fault("a block of no tokens");
            // The order is fixed by the format: the length code must be in place before
            // ReadCharLengths, which decodes the char/length code's lengths with it.
            if (!ReadLengths(19, 5, 3, lengthCode_)) return Fault("length code");
            if (!ReadCharLengths()) return Fault("char/length code");
            if (!ReadLengths(14, 4, -1, positionCode_)) return Fault("position code");
            for (unsigned t = 0; t < tokens; ++t) {
                const int s = Decode(charCode_);
                if (s < 0) return Fault("undecodable token");
                if (s < 256) {
                    out.push_back(static_cast<char>(s));
                    continue;
                }
                const int j = Decode(positionCode_);
                if (j < 0) return Fault("undecodable position");
                // Symbols 0 and 1 are the position itself; a larger j gives the top bit, and j - 1
                // raw bits follow. For j = 5 that is 16 plus 4 bits, so 16 to 31; the largest, j =
                // 13, reaches 8,191, a distance of 8,192.
                const unsigned p = j <= 1 ? static_cast<unsigned>(j) : (1u << (j - 1)) + Bits(j - 1);
                const size_t distance = p + 1;
                if (distance > out.size()) return Fault("a copy from before the first byte");
                // Symbol 256 stands for length 3 and 509 for length 256. Copying byte by byte lets
                // the source overlap the output: at distance 1 the last byte is repeated, since
                // each new byte can be read by the next step.
                for (int k = 0; k < s - 253; ++k) out.push_back(out[out.size() - distance]);
            }
            // Bits() yields zeros beyond the end instead of failing, so an overrun shows only in
            // the position, which is tested once per block.
            if (pos_ > coded_.size() * 8) return Fault("read past the end");
        }
        // The loop stops at size or beyond it, because a last match, or tokens left in the block,
        // can overshoot.
        if (out.size() != size) return Fault("more bytes than the input");
        // Up to 7 bits may remain as padding of the last byte; their values are not looked at. The
        // subtraction can't wrap, as the position was checked after each block.
        if ((coded_.size() * 8 - pos_) >= 8) return Fault("bytes left after the last block");
        return out;
    }
    const std::string& Error() const { return error_; }

private:
    // A code: symbol by (length, left-aligned code), or the one symbol that takes no bits.
    struct Code {
        std::map<std::pair<int, unsigned>, int> symbols;
        // A value of -1 means that the map is in use; otherwise Decode returns this symbol without
        // reading a bit.
        int only = -1;
    };

    std::string Fault(const std::string& what) {
        error_ = what;
        return {};
    }
    // Takes bits from the top of each byte down and puts the first one read highest in the result.
    unsigned Bits(int n) {
        unsigned v = 0;
        for (int i = 0; i < n; ++i, ++pos_) {
            const size_t byte = pos_ / 8;
            const unsigned bit =
                byte < coded_.size() ? (static_cast<unsigned char>(coded_[byte]) >> (7 - pos_ % 8)) & 1 : 0;
            v = v << 1 | bit;
        }
        return v;
    }
    // Lengthens the code bit by bit until a symbol matches. The length is part of the key because
    // 0 and 00 have the same value but are different codes.
    int Decode(const Code& code) {
        if (code.only >= 0) return code.only;
        unsigned v = 0;
        for (int len = 1; len <= 16; ++len) {
            v = v << 1 | Bits(1);
            const auto it = code.symbols.find({len, v});
            if (it != code.symbols.end()) return it->second;
        }
        return -1;
    }
    // Canonical codes from lengths: complete, and no longer than 16 bits.
    static bool Build(const std::vector<int>& lengths, Code& code) {
        code = {};
        // Each length takes its share of 65,536 code slots, and only an exact fill is complete:
        // lengths 1, 2, 2 give 32,768 + 16,384 + 16,384. All-zero lengths, or one lone length of
        // 1, fall short and are refused.
        uint64_t kraft = 0;
        for (int len : lengths) {
            // Has to come before the shift below, whose count would be negative for a length of
            // 17.
            if (len > 16) return false;
            if (len > 0) kraft += uint64_t{1} << (16 - len);
        }
        if (kraft != (uint64_t{1} << 16)) return false;
        unsigned next = 0;
        // Shorter codes go first, and equal lengths follow symbol order. Lengths 1, 2, 2 for
        // symbols 0, 1, 2 give the codes 0, 10 and 11.
        for (int len = 1; len <= 16; ++len) {
            for (size_t s = 0; s < lengths.size(); ++s) {
                if (lengths[s] != len) continue;
                // The running code is aligned to the top of 16 bits; the shift brings it down to
                // the value Decode builds up.
                code.symbols[{len, next >> (16 - len)}] = static_cast<int>(s);
                next += 1u << (16 - len);
            }
        }
        return true;
    }
    // Reads a count and then that many lengths. A count of zero means that one symbol number
    // follows, and it must lie below the symbol count.
    bool ReadLengths(int count, int nbit, int special, Code& code) {
        const int n = static_cast<int>(Bits(nbit));
        if (n == 0) {
            code = {};
            code.only = static_cast<int>(Bits(nbit));
            return code.only < count;
        }
        if (n > count) return false;
        std::vector<int> lengths(static_cast<size_t>(count), 0);
        for (int i = 0; i < n;) {
            int len = static_cast<int>(Bits(3));
            // Lengths from 7 up continue with one bits closed by a zero: 111 110 is 9. The cap of
            // 17 ends a long row of ones, and Build then refuses the length.
            if (len == 7)
                while (Bits(1) == 1 && len < 17) ++len;
            lengths[static_cast<size_t>(i++)] = len;
            // Once the third length of the length code is read, two bits tell how many of the next
            // lengths, 0 to 3, stay zero. With -1 the test can't match, as i is at least 1 here.
            if (i == special) i += static_cast<int>(Bits(2));
        }
        return Build(lengths, code);
    }
    bool ReadCharLengths() {
        const int n = static_cast<int>(Bits(9));
        if (n == 0) {
            charCode_ = {};
            charCode_.only = static_cast<int>(Bits(9));
            return charCode_.only < 510;
        }
        if (n > 510) return false;
        std::vector<int> lengths(510, 0);
        for (int i = 0; i < n;) {
            const int c = Decode(lengthCode_);
            if (c < 0) return false;
            if (c <= 2) {
                // Symbol 0 is one unused symbol, 1 a run of 3 to 18, and 2 a run of 20 to 531. A
                // run may therefore pass the count, which is refused below.
                const int zeros = c == 0 ? 1 : c == 1 ? static_cast<int>(Bits(4)) + 3 : static_cast<int>(Bits(9)) + 20;
                i += zeros;
                if (i > n) return false;
            } else {
                // The length code has symbols up to 18, so lengths here run from 1 to 16.
                lengths[static_cast<size_t>(i++)] = c - 2;
            }
        }
        return Build(lengths, charCode_);
    }

    const std::string& coded_;
    // Counted in bits, not bytes, from the start of the stream.
    size_t pos_ = 0;
    Code lengthCode_, charCode_, positionCode_;
    std::string error_;
};

const TCompressionLevel kNewLevels[] = {clFastest, clFast, clNormal, clMax};

struct Input {
    const char* name;
    std::string bytes;
};

std::vector<Input> EdgeInputs() {
    std::vector<Input> v;
    v.push_back({"empty", ""});
    v.push_back({"one byte", "A"});
    v.push_back({"two bytes", "AB"});
    v.push_back({"three equal bytes", "aaa"});
    v.push_back({"four equal bytes", "aaaa"});
    v.push_back({"zeros first", std::string(300, '\0') + "x" + std::string(300, '\0')});
    // One literal, a match of the full 256 bytes, and one byte that no longer fits in it.
    v.push_back({"a longest match and one more", std::string(1 + 256 + 1, 'r')});
    v.push_back({"a long run", std::string(100000, 'r')});
    v.push_back({"random", RandomBytes(20000, 5)});
    for (size_t n : {8191u, 8192u, 8193u, 8192u + 257u}) v.push_back({"prose around the window", Prose(n, 7)});
    // Copies from just inside and just outside the window.
    const std::string piece = RandomBytes(300, 9);
    // The two pieces start 300 + gap bytes apart: 8,191, 8,192 and 8,193. The last is one more
    // than a position can express.
    for (size_t gap : {8191u - 300u, 8192u - 300u, 8193u - 300u})
        v.push_back({"a repeat at the window's edge", piece + RandomBytes(gap, 11) + piece});
    // A block's token count has 16 bits, so 70,000 literals can't fit in one block of at most
    // 65,535.
    v.push_back({"more literals than a block holds", NoMatchBytes(70000)});
    v.push_back({"text past the held text", Prose(100000, 3)});
    v.push_back({"program", Program(50000, 2)});
    v.push_back({"runs", Runs(40000, 4)});
    v.push_back({"skewed", Skewed(30000, 6)});
    return v;
}

}  // namespace

TEST(Lh5Levels, EveryLevelWritesStrictStreamsThatDecode) {
    for (const Input& in : EdgeInputs()) {
        for (TCompressionLevel level : kNewLevels) {
            SCOPED_TRACE(std::string(in.name) + " (" + std::to_string(in.bytes.size()) + " bytes) at " +
                         kLevels[level].TypedName);
            const std::string coded = Lh5CodeAt(level, in.bytes);
            if (in.bytes.empty()) {
                EXPECT_EQ(coded, "");
                continue;
            }
            StrictReader reader(coded);
            const std::string strict = reader.Read(in.bytes.size());
            EXPECT_EQ(reader.Error(), "");
            EXPECT_TRUE(strict == in.bytes);
            EXPECT_TRUE(Lh5Expand(coded, static_cast<int32_t>(in.bytes.size()), ByteSum(in.bytes)) == in.bytes);
        }
    }
}

// The strict reader agrees with the reference encoder, so it is no looser than the format.
TEST(Lh5Levels, StrictReaderAcceptsTheReferenceStreams) {
    for (const std::string& bytes : {std::string("A"), Prose(40000, 1), Program(60000, 2), NoMatchBytes(20000)}) {
        const std::string coded = Lh5CodeAt(clReference, bytes);
        StrictReader reader(coded);
        EXPECT_TRUE(reader.Read(bytes.size()) == bytes);
        EXPECT_EQ(reader.Error(), "");
    }
}

TEST(Lh5Levels, SmallerAndLargerAsTheLevelsPromise) {
    const std::string text = Prose(300000, 12);
    const size_t reference = Lh5CodeAt(clReference, text).size();
    EXPECT_LT(Lh5CodeAt(clMax, text).size(), reference);
    // Bounds relative to the reference size: if that were 100,000 bytes, clNormal must stay below
    // 101,000, clFast below 110,000 and clFastest below 133,333. clMax has to beat it outright.
    EXPECT_LT(Lh5CodeAt(clNormal, text).size(), reference + reference / 100);
    EXPECT_LT(Lh5CodeAt(clFast, text).size(), reference + reference / 10);
    EXPECT_LT(Lh5CodeAt(clFastest, text).size(), reference + reference / 3);
}

// One component codes many values: what a run leaves in the engine's tables must not
// change the next run's output, at any level, nor when levels alternate.
TEST(Lh5Levels, OutputDoesNotDependOnEarlierRuns) {
    const std::vector<std::string> values = {
        Prose(50000, 1), "", Program(3000, 4), std::string(9000, 'q'), Prose(20000, 1), RandomBytes(500, 3)};
    for (TCompressionLevel level : {clReference, clFastest, clFast, clNormal, clMax}) {
        SCOPED_TRACE(kLevels[level].TypedName);
        TBrevix shared;
        shared.SetCompressionLevel(level);
        // Lh5CodeAt makes a new component for each call, so its output is what an unused engine
        // writes.
        for (const std::string& v : values) EXPECT_TRUE(Lh5CodeWith(shared, v) == Lh5CodeAt(level, v));
    }
    TBrevix mixed;
    // The second round lets clMax, which began on a fresh engine, run after the other levels too.
    for (int round = 0; round < 2; ++round) {
        for (TCompressionLevel level : {clMax, clFastest, clReference, clNormal, clFast}) {
            mixed.SetCompressionLevel(level);
            for (const std::string& v : values) EXPECT_TRUE(Lh5CodeWith(mixed, v) == Lh5CodeAt(level, v));
        }
    }
}
