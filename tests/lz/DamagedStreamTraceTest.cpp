// What a user sees when LZ coded data is damaged, pinned case by case for both decoders:
// which error, how much output reached the destination and what it holds, how far the
// source was read, which input bytes were taken as coded data, how many progress calls
// came, and whether the data counted as cut short. The decoders read their input in
// wide pieces; these traces hold them to what a reader taking one byte at a time shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Brevix.h"
#include "core/Engine.h"
#include "support/MemoryIo.h"
#include "support/RawCoding.h"
#include "support/Samples.h"

namespace brevix::test {
namespace {

// Codes one fixed sample with each LZ method, with and without a key, damages a copy of the coded
// data as a table row says, expands it and compares a one-line summary with the text pinned in
// that row. Each row drives both decoders, so it carries two expected traces. The coded data is
// made by the encoder at run time, so a change in what the encoder writes shifts these traces just
// as a change in a decoder does.
struct DamageCase {
    const char* name;
    // Values below -1 count from the end: -2 drops the last byte, -9 the last eight.
    int cut;        // coded bytes kept (-1: all), before `flip` and `extraSize`
    // Applied after the cut, so an index must lie inside the bytes kept: "cut 8193 flip 8000"
    // works because 8000 < 8193. Values below -1 count from the end here too, -2 being the last
    // byte.
    int flip;       // byte index XORed with 0x5A (-1: none)
    // Changes only the size told to the decoder; the coded bytes and the expected checksum still
    // belong to the full sample.
    int extraSize;  // added to the recorded size
    // 0 expands unlocked data. A nonzero key selects the stream coded with 0x1234567, so a row has
    // to use that same value for its data to decode.
    int32_t key;
    int cancelAt;     // progress call that cancels (0: none)
    const char* lzh;  // expected trace of each decoder
    const char* lh5;
};

// 32-bit FNV-1a: XOR first, then multiply, wrapping modulo 2^32. An empty string returns the
// starting value, which is why traces with out=0 show 811c9dc5. Iterating as unsigned char keeps
// bytes from 0x80 up from being sign-extended into the upper bits of the hash.
uint32_t Fnv(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// Expands through the component with eight bytes of another entry behind the coded data.
std::string Trace(TCodingMethod method, const std::string& coded, int32_t size, uint32_t plainSum,
                  const DamageCase& c) {
    TBrevix component;
    component.SetKey(c.key);
    // Output the decoder had handed over at each progress call (one per input block).
    std::string calls;
    // Has to be set before DoExpand, which makes the calls.
    component.OnShowProgress = [&calls, &c, &component](int32_t& percentage) {
        calls.push_back(' ');
        calls.append(std::to_string(EngineOf(component).OutputCount()));
        // The space for this call is already in the string, so the number of spaces is the call's
        // number counted from 1. With cancelAt 2 the second call sets -1; with cancelAt 0 nothing
        // matches, as the count is at least 1.
        if (static_cast<int>(std::count(calls.begin(), calls.end(), ' ')) == c.cancelAt) percentage = -1;
    };
    vcl::TMemoryStream source, dest;
    std::string stored = coded;
    // These bytes lie past the length given to DoExpand. A decoder that reads on into them gives a
    // larger read= value: "one byte" has nine bytes in the source but must stop at 1.
    stored.append(8, '\x77');
    Fill(source, stored);
    std::string outcome = "ok";
    try {
        // The recorded checksum is the plain byte sum plus the key, added as unsigned so that it
        // wraps instead of overflowing; with key 0 it is the plain sum itself. The locked flag
        // goes with a nonzero key, and damage in those rows is pinned as "key" where unlocked rows
        // say "checksum" or "table". An exception of another kind is not caught here and fails the
        // test.
        component.DoExpand(dest, source, static_cast<int32_t>(coded.size()), size,
                           static_cast<int32_t>(plainSum + static_cast<uint32_t>(c.key)), method,
                           method == coLZH ? "LZH" : "LH5", c.key != 0 ? kLockedFlag : 0);
    } catch (const EBadChecksum&) {
        outcome = "checksum";
    } catch (const EInvalidKey&) {
        outcome = "key";
    } catch (const ELZHBadDecodeTable&) {
        outcome = "table";
    }
    // Read after the catch blocks, so output written before an error is counted and hashed as
    // well.
    const std::string out = Contents(dest);
    char line[400];
    // A summary too long for the buffer is cut off by snprintf, not written past its end. The
    // engine's checksum and truncation flag are taken after DoExpand has returned or thrown, while
    // the component still exists.
    std::snprintf(line, sizeof line, "%s out=%zu/%08x read=%lld sum=%08x cut=%d calls:%s", outcome.c_str(), out.size(),
                  Fnv(out), static_cast<long long>(source.Position()), EngineOf(component).InputChecksum(),
                  EngineOf(component).InputTruncated() ? 1 : 0, calls.c_str());
    return line;
}

// Coded data longer than two of the engine's 8 KB input blocks, so that cuts and flips
// land before, on and after block ends.
const DamageCase kCases[] = {
    {"whole", -1, -1, 0, 0, 0, "ok out=70000/76fa8b5a read=27139 sum=0037bb78 cut=0 calls: 0 0 37035 49670 62922 70000",
     "ok out=70000/76fa8b5a read=25354 sum=0031a1d3 cut=0 calls: 0 0 38863 51361 67509 70000"},
    {"empty", 0, -1, 0, 0, 0, "checksum out=178/cc64d7f5 read=0 sum=00000000 cut=1 calls: 0 178",
     "checksum out=0/811c9dc5 read=0 sum=00000000 cut=1 calls: 0 0"},
    {"one byte", 1, -1, 0, 0, 0, "checksum out=176/9d2c2bdf read=1 sum=000000fd cut=1 calls: 0 0 176",
     "checksum out=6912/42d919c5 read=1 sum=0000001b cut=1 calls: 0 0 6912"},
    {"two bytes", 2, -1, 0, 0, 0, "checksum out=174/88d8b0e7 read=2 sum=0000017b cut=1 calls: 0 0 174",
     "checksum out=7056/45e7af05 read=2 sum=000000ab cut=1 calls: 0 0 7056"},
    {"three bytes", 3, -1, 0, 0, 0, "checksum out=172/7620d8ca read=3 sum=00000279 cut=1 calls: 0 0 172",
     "table out=0/811c9dc5 read=3 sum=00000131 cut=0 calls: 0 0"},
    {"cut 1000", 1000, -1, 0, 0, 0, "checksum out=3539/24b79bb7 read=1000 sum=0001ef12 cut=1 calls: 0 0 3539",
     "checksum out=3281/efb755e4 read=1000 sum=0001e9ab cut=1 calls: 0 0 3281"},
    {"cut 8191", 8191, -1, 0, 0, 0, "checksum out=37076/0ecbe403 read=8191 sum=00112228 cut=1 calls: 0 0 37076",
     "checksum out=38877/7f13fce4 read=8191 sum=000f5ea9 cut=1 calls: 0 0 38877"},
    {"cut 8192", 8192, -1, 0, 0, 0, "checksum out=37085/88f3bbb6 read=8192 sum=001122ec cut=1 calls: 0 0 37085",
     "checksum out=38878/de5c2c6b read=8192 sum=000f5fa8 cut=1 calls: 0 0 38878"},
    {"cut 8193", 8193, -1, 0, 0, 0, "checksum out=37084/dd2f79e1 read=8193 sum=001123a1 cut=1 calls: 0 0 37035 37084",
     "checksum out=38899/2415f47a read=8193 sum=000f603b cut=1 calls: 0 0 38863 38899"},
    {"cut 8194", 8194, -1, 0, 0, 0, "checksum out=37093/9895eee6 read=8194 sum=001123f9 cut=1 calls: 0 0 37035 37093",
     "checksum out=38899/35541ab0 read=8194 sum=000f604c cut=1 calls: 0 0 38863 38899"},
    // The -lh5- data ends inside a block head: every byte read counts as taken (sum).
    {"cut in a block head", 11999, -1, 0, 0, 0,
     "checksum out=43782/0fa745db read=11999 sum=0018d0bd cut=1 calls: 0 0 37035 43782",
     "checksum out=44510/03078545 read=11999 sum=001774fb cut=1 calls: 0 0 38863 44510"},
    {"last byte cut", -2, -1, 0, 0, 0,
     "checksum out=70000/96e76eb8 read=27138 sum=0037baa0 cut=1 calls: 0 0 37035 49670 62922 70000",
     "checksum out=70000/76fa8b5a read=25353 sum=0031a1d3 cut=1 calls: 0 0 38863 51361 67509 70000"},
    {"last two cut", -3, -1, 0, 0, 0,
     "checksum out=70000/7a9cae00 read=27137 sum=0037ba44 cut=1 calls: 0 0 37035 49670 62922 70000",
     "checksum out=70000/956822fa read=25352 sum=0031a184 cut=1 calls: 0 0 38863 51361 67509 70000"},
    {"last eight cut", -9, -1, 0, 0, 0,
     "checksum out=69982/0f7f4a59 read=27131 sum=0037b664 cut=1 calls: 0 0 37035 49670 62922 69982",
     "checksum out=69988/da7db9ef read=25346 sum=00319f40 cut=1 calls: 0 0 38863 51361 67509 69988"},
    {"size one more", -1, -1, 1, 0, 0,
     "checksum out=70001/ad6969b3 read=27139 sum=0037bb78 cut=1 calls: 0 0 37035 49670 62922 70001",
     "checksum out=70001/a6695eae read=25354 sum=0031a1d3 cut=1 calls: 0 0 38863 51361 67509 70001"},
    {"size 100 more", -1, -1, 100, 0, 0,
     "checksum out=70007/d0f0631a read=27139 sum=0037bb78 cut=1 calls: 0 0 37035 49670 62922 70007",
     "checksum out=70100/385ef5fa read=25354 sum=0031a1d3 cut=1 calls: 0 0 38863 51361 67509 70100"},
    {"size 100000 more", -1, -1, 100000, 0, 0,
     "checksum out=70007/d0f0631a read=27139 sum=0037bb78 cut=1 calls: 0 0 37035 49670 62922 70007",
     "checksum out=135536/82a28b5a read=25354 sum=0031a1d3 cut=1 calls: 0 0 38863 51361 67509 135536"},
    {"size 100 less", -1, -1, -100, 0, 0,
     "checksum out=69900/37ad6f05 read=27139 sum=0037ac2f cut=0 calls: 0 0 37035 49670 62922 69900",
     "checksum out=69900/37ad6f05 read=25354 sum=00319782 cut=0 calls: 0 0 38863 51361 67509 69900"},
    {"flip 5", -1, 5, 0, 0, 0, "checksum out=70000/44a03a02 read=16384 sum=001ba589 cut=0 calls: 0 0 43595 70000",
     "table out=0/811c9dc5 read=8192 sum=000f5f5e cut=0 calls: 0 0"},
    {"flip 700", -1, 700, 0, 0, 0,
     "checksum out=70000/a1bbeadb read=24576 sum=00248f72 cut=0 calls: 0 0 31519 64390 70000",
     "checksum out=70000/c80e75ba read=25354 sum=0031a1ad cut=0 calls: 0 0 38863 51361 67509 70000"},
    {"flip 8191", -1, 8191, 0, 0, 0, "checksum out=70000/b0dd6185 read=16384 sum=00201087 cut=0 calls: 0 0 37035 70000",
     "table out=40960/98255c66 read=16384 sum=002022ae cut=0 calls: 0 0 38863"},
    {"flip 12000", -1, 12000, 0, 0, 0,
     "checksum out=70000/b34035c8 read=24576 sum=00267b15 cut=0 calls: 0 0 37035 60906 70000",
     "table out=40960/37457c9b read=16384 sum=002022ae cut=0 calls: 0 0 38863"},
    {"flip last", -1, -2, 0, 0, 0,
     "checksum out=70000/32767a74 read=27139 sum=0037bb22 cut=0 calls: 0 0 37035 49670 62922 70000",
     "checksum out=70000/dd1ea280 read=25354 sum=0031a22d cut=0 calls: 0 0 38863 51361 67509 70000"},
    {"cut 8193 flip 8000", 8193, 8000, 0, 0, 0,
     "checksum out=37091/ca6730b3 read=8193 sum=00112347 cut=1 calls: 0 0 37042 37091",
     "checksum out=38843/db8e0002 read=8193 sum=000f6071 cut=1 calls: 0 0 38807 38843"},
    {"keyed whole", -1, -1, 0, 0x1234567, 0,
     "ok out=70000/76fa8b5a read=27139 sum=0036cc0f cut=0 calls: 0 0 37035 49670 62922 70000",
     "ok out=70000/76fa8b5a read=25354 sum=0031935d cut=0 calls: 0 0 38863 51361 67509 70000"},
    {"keyed cut 8193", 8193, -1, 0, 0x1234567, 0,
     "key out=37084/dd2f79e1 read=8193 sum=0010af2a cut=1 calls: 0 0 37035 37084",
     "key out=38899/2415f47a read=8193 sum=000fa674 cut=1 calls: 0 0 38863 38899"},
    {"keyed last byte cut", -2, -1, 0, 0x1234567, 0,
     "key out=70000/96e76eb8 read=27138 sum=0036cb14 cut=1 calls: 0 0 37035 49670 62922 70000",
     "key out=70000/76fa8b5a read=25353 sum=00319318 cut=1 calls: 0 0 38863 51361 67509 70000"},
    {"keyed flip 9000", -1, 9000, 0, 0x1234567, 0,
     "key out=70000/a33e523e read=16384 sum=001f4662 cut=0 calls: 0 0 37035 70000",
     "key out=70000/0b8998a9 read=25354 sum=00319387 cut=0 calls: 0 0 38863 51361 67509 70000"},
    {"cancel at 1", -1, -1, 0, 0, 1, "checksum out=0/811c9dc5 read=0 sum=00000000 cut=0 calls: 0",
     "checksum out=0/811c9dc5 read=0 sum=00000000 cut=0 calls: 0"},
    {"cancel at 2", -1, -1, 0, 0, 2, "checksum out=178/cc64d7f5 read=8192 sum=000004dd cut=1 calls: 0 0 178",
     "checksum out=0/811c9dc5 read=8192 sum=00000000 cut=1 calls: 0 0 0"},
    {"cancel at 3", -1, -1, 0, 0, 3, "checksum out=37085/88f3bbb6 read=16384 sum=001127a2 cut=1 calls: 0 0 37035 37085",
     "checksum out=38878/de5c2c6b read=16384 sum=000f5fa8 cut=1 calls: 0 0 38863 38878"},
};

TEST(DamagedStreamTrace, EachDecoderShowsTheSameOutcomeAsBefore) {
    // 40000 + 20000 + 10000 = 70000 bytes, the out= of the "whole" rows. Changing a length or
    // second argument changes the digests in the table.
    const std::string plain = Words(40000, 7) + Program(20000, 8) + Skewed(10000, 9);
    const auto size = static_cast<int32_t>(plain.size());
    const uint32_t sum = ByteSum(plain);
    for (TCodingMethod method : {coLZH, coLZH5}) {
        std::string coded[2] = {RawCode(method, plain), RawCode(method, plain, 0x1234567)};
        // Keeps the fixed positions in the table, the highest being flip 12000, inside the coded
        // data, and ends the test before a row could index past it.
        ASSERT_GT(coded[0].size(), 2u * 8192 + 100);
        for (const DamageCase& c : kCases) {
            SCOPED_TRACE(testing::Message() << (method == coLZH ? "lzh " : "lh5 ") << c.name);
            const std::string& whole = coded[c.key != 0 ? 1 : 0];
            // For a negative cut the length is size + 1 - |cut|. With 27139 coded bytes, -1 keeps
            // 27139, -2 keeps 27138 and -9 keeps 27131, the read= values of the matching LZH rows.
            const size_t keep =
                c.cut >= 0 ? static_cast<size_t>(c.cut) : whole.size() + 1 - static_cast<size_t>(-c.cut);
            // A copy, so damage from one row does not carry over to the next.
            std::string d = whole.substr(0, keep);
            if (c.flip >= 0) d[static_cast<size_t>(c.flip)] ^= 0x5A;
            // With flip -2 the offset is 2 - 1 = 1, giving d[d.size() - 1]; -1 is left out because
            // it means no flip.
            if (c.flip < -1) d[d.size() - static_cast<size_t>(-c.flip - 1)] ^= 0x5A;
            // The checksum of the full sample is passed even when the size differs. "size 100
            // less" therefore yields 69900 bytes and a checksum error, although its input was not
            // cut short (cut=0).
            EXPECT_EQ(Trace(method, d, size + c.extraSize, sum, c), method == coLZH ? c.lzh : c.lh5);
        }
    }
}

}  // namespace
}  // namespace brevix::test
