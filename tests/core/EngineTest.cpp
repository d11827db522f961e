// The engine frame: buffering, checksums, scrambling, the output limit and progress.
#include <gtest/gtest.h>

#include <vector>

#include "core/Brevix.h"
#include "core/ByteSum.h"
#include "core/Engine.h"
#include "support/MemoryIo.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

struct RunResult {
    std::string output;
    int32_t result = 0;
    int32_t checksum = -1;
};

RunResult Process(TBrevix& c, const std::string& input, TCodingMethod method, TCProcessMode mode,
                  bool unscramble = false, int32_t count = -1) {
    vcl::TMemoryStream source, dest;
    Fill(source, input);
    RunResult r;
    r.result = ProcessStreams(c, dest, source, count < 0 ? static_cast<int32_t>(input.size()) : count, 0, method,
                              r.checksum, mode, unscramble);
    r.output = Contents(dest);
    return r;
}

}  // namespace

TEST(Engine, StoreSumsThePlainBytes) {
    TBrevix c;
    const RunResult r = Process(c, Bytes({0x01, 0x02, 0xFF}), coNone, cmCompress);
    EXPECT_EQ(r.checksum, 258);
    EXPECT_EQ(r.result, 3);
    EXPECT_EQ(r.output, Bytes({0x01, 0x02, 0xFF}));
}

TEST(Engine, KeyScramblesCodedBytesLeastSignificantFirst) {
    TBrevix c;
    c.SetKey(0x44332211);
    const RunResult locked = Process(c, std::string(5, '\0'), coNone, cmCompress);
    EXPECT_EQ(locked.output, Bytes({0x11, 0x22, 0x33, 0x44, 0x11}));
    EXPECT_EQ(locked.checksum, 0);  // the sum of the plain bytes
    const RunResult back = Process(c, locked.output, coNone, cmExpand, true);
    EXPECT_EQ(back.output, std::string(5, '\0'));
    // Without the unscramble flag an expansion copies the bytes as they are.
    EXPECT_EQ(Process(c, locked.output, coNone, cmExpand, false).output, locked.output);
}

TEST(Engine, ScramblingLinesUpAcrossBlocksOfAnyLength) {
    TBrevix c;
    c.SetKey(-559038737);
    for (size_t n : {1u, 7u, 8u, 9u, 8191u, 8192u, 8193u, 20001u}) {
        const std::string input = RandomBytes(n, static_cast<uint32_t>(n));
        const RunResult locked = Process(c, input, coNone, cmCompress);
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ(static_cast<uint8_t>(locked.output[i] ^ input[i]),
                      static_cast<uint8_t>(0xDEADBEEFu >> (8 * (i % 4))))
                << n << " at " << i;
        EXPECT_EQ(Process(c, locked.output, coNone, cmExpand, true).output, input);
    }
}

TEST(Engine, OutputIsFlushedInWholeBuffersAndTheRestAtTheEnd) {
    TBrevix c;
    for (const auto& [n, writes] : std::vector<std::pair<size_t, std::vector<int64_t>>>{
             {8192, {8192}}, {8193, {8192, 1}}, {20000, {8192, 8192, 3616}}, {0, {}}}) {
        vcl::TMemoryStream source;
        RecordingStream dest;
        Fill(source, std::string(n, 'w'));
        int32_t sum = 0;
        ProcessStreams(c, dest, source, static_cast<int32_t>(n), 0, coNone, sum, cmCompress, false);
        EXPECT_EQ(dest.Writes, writes) << n;
    }
}

TEST(Engine, ProgressIsReportedPerInputBlock) {
    TBrevix c;
    std::vector<int32_t> seen;
    c.OnShowProgress = [&](int32_t& p) { seen.push_back(p); };
    Process(c, std::string(20000, 'p'), coNone, cmCompress);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 40, 81, 100, 100}));
    seen.clear();
    Process(c, "", coNone, cmCompress);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 100}));
}

TEST(Engine, CancellingBeforeTheStartCodesNothing) {
    TBrevix c;
    c.OnShowProgress = [](int32_t& p) {
        if (p == 0) p = -1;
    };
    const RunResult r = Process(c, std::string(100, 'c'), coNone, cmCompress);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.checksum, -1);  // untouched

    // Through DoCompress the checksum is just the key; Compress still completes its header.
    c.SetKey(1000);
    vcl::TMemoryStream source, dest;
    Fill(source, std::string(100, 'c'));
    std::string id = "NON";
    int32_t sum = 0;
    EXPECT_EQ(c.DoCompress(dest, source, coNone, id, sum), 0);
    EXPECT_EQ(sum, 1000);
}

TEST(Engine, CancellingAfterTheStartEndsTheInputThere) {
    TBrevix c;
    c.OnShowProgress = [](int32_t& p) {
        if (p == 40) p = -1;
    };
    const RunResult r = Process(c, std::string(20000, 'c'), coNone, cmCompress);
    EXPECT_EQ(r.output, "");  // the first block's flag ends the store before any byte is taken
    std::vector<int32_t> seen;
    c.OnShowProgress = [&](int32_t& p) {
        seen.push_back(p);
        if (p == 81) p = -1;
    };
    const RunResult r2 = Process(c, std::string(20000, 'c'), coNone, cmCompress);
    EXPECT_EQ(r2.output.size(), 8192u);
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 40, 81, 100}));
}

TEST(Engine, ShortSourceEndsTheInputQuietly) {
    TBrevix c;
    const RunResult r = Process(c, "abc", coNone, cmExpand, false, 1000);
    EXPECT_EQ(r.output, "abc");
}

TEST(Engine, OutputLimitOfZeroRefusesTheFirstByte) {
    TBrevix c;
    // A header-sized source with a header already written leaves no room: Compress stores.
    const std::string input(21, 'q');
    EXPECT_EQ(c.CompressString(input, coRLE), input);
    // Directly: the compress direction never writes more bytes than it reads.
    EXPECT_THROW(Process(c, std::string(100, '\x94'), coRLE, cmCompress), EUnableToCompress);
}

TEST(Engine, FallbackToStoringWhenTheCoderCannotShrink) {
    TBrevix c;
    const std::string input = std::string(30, '\x94') + RandomBytes(1000, 8);
    EXPECT_EQ(c.CompressString(input, coRLE), input);
    EXPECT_EQ(c.CompressedPercentage(), 0);
    c.SetKey(3);
    const std::string locked = c.CompressString(input, coRLE);
    EXPECT_EQ(locked.substr(5, 3), "NON");
    EXPECT_EQ(locked.size(), input.size() + 21);
    EXPECT_EQ(c.ExpandString(locked), input);
}

TEST(Engine, BuffersExistOnlyDuringARun) {
    TBrevix c;
    Process(c, std::string(100, 'b'), coRLE, cmCompress);
    EXPECT_FALSE(EngineOf(c).Running());
    EXPECT_THROW(Process(c, std::string(100, '\x94'), coRLE, cmCompress), EUnableToCompress);
    EXPECT_FALSE(EngineOf(c).Running());
}

// The word store's checksum must equal summing the bytes one by one, for each count and
// with every byte at its largest (the partial sums must not carry into each other).
TEST(Engine, WordStoreSumsTheSameAsByteByByte) {
    for (const uint64_t word : {~uint64_t{0}, uint64_t{0x80FF017F10EEAA55}, uint64_t{0x0102030405060708}}) {
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(word >> (56 - 8 * i));
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(LeadingByteSum(word, n), ByteSum(bytes, static_cast<size_t>(n)))
                << std::hex << word << " n=" << n;
    }
}

namespace {

struct Interrupted {};
int checksLeft = 0;
void InterruptAfterSomeBlocks() {
    if (--checksLeft < 0) throw Interrupted();
}

}  // namespace

// A host's interrupt check stops a run in either direction of every method, wherever the
// coder is, and the component codes normally again once the check is gone.
TEST(Engine, InterruptCheckAbandonsTheRunAndLeavesTheComponentUsable) {
    const std::string plain = Prose(200000, 7);
    for (const TCodingMethod method : {coNone, coRLE, coLZH, coLZH5}) {
        SCOPED_TRACE(static_cast<int>(method));
        TBrevix c;
        c.SetKey(0x1234);  // so that every method, storing too, runs through the engine both ways
        vcl::TMemoryStream source, coded;
        Fill(source, plain);
        c.Compress(coded, source, method);
        for (const bool compressing : {true, false}) {
            vcl::TMemoryStream out;
            source.SetPosition(0);
            coded.SetPosition(0);
            checksLeft = 3;
            SetInterruptCheck(InterruptAfterSomeBlocks);
            if (compressing) EXPECT_THROW(c.Compress(out, source, method), Interrupted);
            else EXPECT_THROW(c.Expand(out, coded), Interrupted);
            SetInterruptCheck(nullptr);
        }
        vcl::TMemoryStream again;
        coded.SetPosition(0);
        c.Expand(again, coded);
        EXPECT_EQ(Contents(again), plain);
    }
}
