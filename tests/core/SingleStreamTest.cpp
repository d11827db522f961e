// The single-stream format: headers, the key lock, pass-through and the exceptions.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/Brevix.h"
#include "support/MemoryIo.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

std::string CompressBytes(TBrevix& c, const std::string& input, TCodingMethod method) {
    return c.CompressString(input, method);
}

// Copies sizeof h bytes without checking the length, so the caller must pass a string at least
// that long.
TBrevixHeader HeaderOf(const std::string& coded) {
    TBrevixHeader h{};
    std::memcpy(&h, coded.data(), sizeof h);
    return h;
}

// E cannot be deduced from the argument, so callers name it. An exception of another type passes
// through and fails the test; a call that raises nothing yields a text that matches none of the
// expected messages.
template <typename E>
std::string MessageOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    }
    return "(nothing raised)";
}

}  // namespace

TEST(SingleStream, HeaderOfCompressedDataIsLaidOutByteForByte) {
    TBrevix c;
    const std::string input(1000, 'A');
    const std::string coded = CompressBytes(c, input, coRLE);
    // The checks below slice and copy the 21-byte header, so the test stops here if there is
    // nothing behind it.
    ASSERT_GT(coded.size(), 21u);
    // Signature in bytes 0 to 4, identifier in 5 to 7, then the size, lowest byte first: E8 03 00
    // 00 is 0x03E8, or 1000. The byte at offset 12 is the archive type.
    EXPECT_EQ(coded.substr(0, 13), Bytes({0x5A, 0x41, 0x56, 0x4F, 0x1A, 'R', 'L', 'E', 0xE8, 0x03, 0x00, 0x00, 0x00}));
    const TBrevixHeader h = HeaderOf(coded);
    // Unary plus makes a temporary: EXPECT_EQ takes references, and this field starts at the odd
    // offset 13.
    EXPECT_EQ(+h.Checksum, static_cast<int32_t>(ByteSum(input)));
    EXPECT_EQ(+h.LockFlag, 0);
    EXPECT_EQ(c.ExpandString(coded), input);
    // 41 94 FF repeated, then the rest: 21 + 12 bytes against 1000.
    EXPECT_EQ(c.CompressedPercentage(), 100 - PercentOf(static_cast<int32_t>(coded.size()), 1000));
}

TEST(SingleStream, LzhHeaderOfAThousandBytes) {
    TBrevix c;
    std::string input;
    while (input.size() < 1000) input += "the quick brown fox jumps over the lazy dog. ";
    // The loop ends at 1035 bytes, 23 copies of 45, so the cut gives exactly the size in the
    // header.
    input.resize(1000);
    const std::string coded = CompressBytes(c, input, coLZH);
    EXPECT_EQ(coded.substr(0, 13),
              Bytes({0x5A, 0x41, 0x56, 0x4F, 0x1A, 0x4C, 0x5A, 0x48, 0xE8, 0x03, 0x00, 0x00, 0x00}));
    EXPECT_EQ(+HeaderOf(coded).Checksum, static_cast<int32_t>(ByteSum(input)));
    // Bytes 17 to 20 hold the lock flag, which stays zero without a key.
    EXPECT_EQ(coded.substr(17, 4), std::string(4, '\0'));
    EXPECT_EQ(c.ExpandString(coded), input);
}

TEST(SingleStream, ShortSourcesAreStoredWithoutHeader) {
    TBrevix c;
    const std::string twenty = RandomBytes(20, 1);
    // Twenty bytes are one short of the header alone, so no coded form could be smaller.
    EXPECT_EQ(CompressBytes(c, twenty, coLZH), twenty);
    EXPECT_EQ(c.CompressedPercentage(), 0);

    // 21 bytes: RLE may not write a single byte within the limit, so the source is stored.
    const std::string twentyOne(21, 'x');
    EXPECT_EQ(CompressBytes(c, twentyOne, coRLE), twentyOne);
}

TEST(SingleStream, KeyedStoreOfTwentyOneBytes) {
    TBrevix c;
    c.SetKey(0x04030201);
    const std::string input(21, 'x');
    const std::string coded = CompressBytes(c, input, coRLE);
    // A locked result needs its header for the lock flag and checksum, so storing makes the data
    // grow: 21 + 21.
    ASSERT_EQ(coded.size(), 42u);
    const TBrevixHeader h = HeaderOf(coded);
    // The identifier has no terminating zero, hence the length 3. NON stands here although RLE was
    // asked for, because the data was stored.
    EXPECT_EQ(std::string(h.CompressID, 3), "NON");
    EXPECT_EQ(+h.OriginalSize, 21);
    EXPECT_EQ(+h.LockFlag, 2);
    // The key's bytes apply lowest first and repeat after four: byte 0 is 0x78 ^ 1 = 0x79, byte 3
    // is 0x78 ^ 4 = 0x7C, and byte 4 uses 1 again.
    for (size_t i = 0; i < 21; ++i) EXPECT_EQ(static_cast<uint8_t>(coded[21 + i]), ('x' ^ (1 + i % 4))) << i;
    EXPECT_EQ(c.ExpandString(coded), input);
}

TEST(SingleStream, EmptySource) {
    TBrevix c;
    EXPECT_EQ(CompressBytes(c, "", coLZH5), "");
    EXPECT_EQ(c.ExpandString(""), "");

    c.SetKey(77);
    const std::string coded = CompressBytes(c, "", coRLE);
    ASSERT_EQ(coded.size(), 21u);
    const TBrevixHeader h = HeaderOf(coded);
    EXPECT_EQ(std::string(h.CompressID, 3), "NON");
    EXPECT_EQ(+h.OriginalSize, 0);
    // There are no bytes to sum, which leaves the key's own value in the field.
    EXPECT_EQ(+h.Checksum, 77);
    EXPECT_EQ(+h.LockFlag, 2);
    EXPECT_EQ(c.ExpandString(coded), "");

    TBrevix noKey;
    EXPECT_EQ(MessageOf<EInvalidKey>([&] { noKey.ExpandString(coded); }), "File locked -- valid key required");
}

TEST(SingleStream, DataWithoutSignaturePassesThrough) {
    TBrevix c;
    // The first two are shorter than a header; the third could hold one but lacks the signature.
    for (const std::string& s : {std::string("short"), RandomBytes(20, 2), RandomBytes(5000, 3)})
        EXPECT_EQ(c.ExpandString(s), s);
    // Pass-through works from the middle of a stream too.
    vcl::TMemoryStream source;
    Fill(source, "prefix" + std::string(40, 'q'));
    // The 40 bytes left could hold a header, so what is read in search of a signature must still
    // reach dest.
    source.SetPosition(6);
    vcl::TMemoryStream dest;
    c.Expand(dest, source);
    EXPECT_EQ(Contents(dest), std::string(40, 'q'));
}

TEST(SingleStream, HeaderErrorsCarryTheirMessages) {
    TBrevix c;
    std::string coded = CompressBytes(c, std::string(100, 'z'), coRLE);

    std::string multi = coded;
    multi[12] = 1;
    EXPECT_EQ(MessageOf<EInvalidHeaderArchiveType>([&] { c.ExpandString(multi); }),
              "Expand can't handle caMulti archive type in compressed header");

    std::string unknown = coded;
    // The replacement has the same length, so the fields behind the identifier keep their offsets.
    unknown.replace(5, 3, "XYZ");
    EXPECT_EQ(MessageOf<EUnrecognizedCompressionMethod>([&] { c.ExpandString(unknown); }),
              "Unrecognized compression method: \"XYZ\" in header");

    // Identifiers are case-sensitive, and without an OnRecognize handler an unknown one raises.
    EXPECT_THROW(c.Recognize("nON"), EUnrecognizedCompressionMethod);
    EXPECT_EQ(c.Recognize("NON"), coNone);
    EXPECT_EQ(c.Recognize("LH5"), coLZH5);
}

TEST(SingleStream, RecognizeConsultsHandlerOnlyForUnknownIdentifiers) {
    TBrevix c;
    int calls = 0;
    c.OnRecognize = [&](const std::string& id, bool& recognized) {
        ++calls;
        recognized = id == "XYZ";
    };
    EXPECT_EQ(c.Recognize("CUS"), coCustom);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(c.Recognize("XYZ"), coCustom);
    // The handler answers false, so the call raises, but it still counts: 2 together with XYZ.
    EXPECT_THROW(c.Recognize("ABC"), EUnrecognizedCompressionMethod);
    EXPECT_EQ(calls, 2);
}

TEST(SingleStream, CustomMethodRoundTripsThroughEvents) {
    TBrevix c;
    // A toy method: every byte plus one, identified as "XYZ".
    c.OnCompress = [](vcl::TStream& dest, vcl::TStream& source, std::string& id, int32_t& size, int32_t& sum) {
        std::string bytes(static_cast<size_t>(source.Size() - source.Position()), '\0');
        source.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        // Summed over the plain bytes, before the shift. OnExpand sums after undoing the shift, so
        // the two totals agree.
        sum = static_cast<int32_t>(ByteSum(bytes));
        // 0xFF wraps to 0x00 here and back again in OnExpand, so any byte value survives.
        for (auto& b : bytes) b = static_cast<char>(b + 1);
        dest.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        size = static_cast<int32_t>(bytes.size());
        id = "XYZ";
    };
    std::string seenId;
    int32_t seenDestSize = 0;
    c.OnRecognize = [](const std::string& id, bool& ok) { ok = id == "XYZ"; };
    c.OnExpand = [&](vcl::TStream& dest, vcl::TStream& source, int32_t srcSize, int32_t destSize, const std::string& id,
                     int32_t& sum) {
        seenId = id;
        seenDestSize = destSize;
        std::string bytes(static_cast<size_t>(srcSize), '\0');
        source.ReadBuffer(bytes.data(), srcSize);
        for (auto& b : bytes) b = static_cast<char>(b - 1);
        dest.WriteBuffer(bytes.data(), srcSize);
        sum = static_cast<int32_t>(ByteSum(bytes));
    };
    const std::string input = RandomBytes(300, 4);
    const std::string coded = c.CompressString(input, coCustom);
    EXPECT_EQ(std::string(HeaderOf(coded).CompressID, 3), "XYZ");
    // The custom output is kept under a header although it saves nothing.
    EXPECT_EQ(coded.size(), 21u + 300u);
    EXPECT_EQ(c.ExpandString(coded), input);
    EXPECT_EQ(seenId, "XYZ");
    EXPECT_EQ(seenDestSize, 300);
}

TEST(SingleStream, CustomMethodThatGivesUpIsStoredWithoutLeftovers) {
    TBrevix c;
    // EUnableToCompress asks for the source to be stored instead and does not reach the caller.
    // The 500 bytes written before it must be gone from the result.
    c.OnCompress = [](vcl::TStream& dest, vcl::TStream&, std::string&, int32_t&, int32_t&) {
        const std::string junk(500, 'J');
        dest.WriteBuffer(junk.data(), 500);
        throw EUnableToCompress();
    };
    const std::string input = RandomBytes(100, 5);
    EXPECT_EQ(c.CompressString(input, coCustom), input);
    c.SetKey(9);
    const std::string locked = c.CompressString(input, coCustom);
    ASSERT_EQ(locked.size(), 121u);
    EXPECT_EQ(std::string(HeaderOf(locked).CompressID, 3), "NON");
    EXPECT_EQ(c.ExpandString(locked), input);
}

TEST(SingleStream, CustomWithoutHandlerStores) {
    TBrevix c;
    const std::string input = RandomBytes(64, 6);
    EXPECT_EQ(c.CompressString(input, coCustom), input);
}

TEST(SingleStream, StoredNonHeaderWithZeroChecksumPassesWhateverTheBytes) {
    TBrevix c;
    c.SetKey(5);
    // The key is what puts a header on stored data here; without one the bare source would come
    // back.
    std::string coded = c.CompressString(std::string(50, 'a'), coNone);
    c.SetKey(0);
    // Unlock the header and clear its checksum: the bytes are now taken as they stand.
    std::memset(&coded[13], 0, 8);
    // The bytes still carry the XOR with key 5, so the length is compared and not the text. With a
    // zero checksum their sum is not held against them.
    EXPECT_EQ(c.ExpandString(coded).size(), 50u);
}

TEST(SingleStream, DamagedRleDataFailsTheChecksumAfterWriting) {
    TBrevix c;
    std::string input = "Hello, " + std::string(200, 'a') + " and more text to code.";
    std::string coded = c.CompressString(input, coRLE);
    // Had the data been stored, there would be no header and offset 21 would not be the first
    // coded byte.
    ASSERT_EQ(coded.substr(5, 3), "RLE");
    coded[21] = 'J';  // the literal 'H'
    vcl::TMemoryStream source, dest;
    Fill(source, coded);
    EXPECT_EQ(MessageOf<EBadChecksum>([&] { c.Expand(dest, source); }),
              "Bad checksum during expansion -- data may be invalid");
    // The error comes after the output has been written, so the damaged text is already in dest
    // and the caller has to discard it.
    EXPECT_EQ(Contents(dest), "J" + input.substr(1));
}

TEST(SingleStream, WrongKeyIsRefused) {
    TBrevix c;
    c.SetKey(12345);
    const std::string input = std::string(3000, 'r') + RandomBytes(3000, 7);
    const std::string coded = c.CompressString(input, coRLE);
    c.SetKey(12346);
    EXPECT_THROW(c.ExpandString(coded), EInvalidKey);
    // The refusal leaves the object usable: the right key works on the same data.
    c.SetKey(12345);
    EXPECT_EQ(c.ExpandString(coded), input);
}

TEST(SingleStream, NegativeKeyLocksToo) {
    TBrevix c;
    c.SetKey(-42);
    const std::string input(200, 'n');
    const std::string coded = c.CompressString(input, coRLE);
    EXPECT_EQ(+HeaderOf(coded).LockFlag, 2);
    EXPECT_EQ(c.ExpandString(coded), input);
    TBrevix other;
    EXPECT_THROW(other.ExpandString(coded), EInvalidKey);
}

TEST(SingleStream, PercentOfSteps) {
    struct Case {
        int32_t part, whole, expected;
    };
    // Results are whole percents: 33 of 100000 is 0.033, hence 0. In the last case 2147483647 *
    // 100 does not fit in 32 bits, yet the result must be 100.
    for (const Case& k : {Case{50, 200, 25}, Case{33000, 100000, 33}, Case{33, 100000, 0}, Case{150000, 300000, 50},
                          Case{1, 100001, 0}, Case{2147483647, 2147483647, 100}})
        EXPECT_EQ(PercentOf(k.part, k.whole), k.expected) << k.part << "/" << k.whole;
    TBrevix fresh;
    // Before any compression the figure is 100, while a stored source gives 0.
    EXPECT_EQ(fresh.CompressedPercentage(), 100);
}

TEST(SingleStream, CompressWritesAtTheDestinationsPositionAndLeavesItAfterTheData) {
    TBrevix c;
    vcl::TMemoryStream dest;
    Fill(dest, "0123456789");
    dest.SetPosition(10);
    vcl::TMemoryStream source;
    Fill(source, std::string(400, 'k'));
    c.Compress(dest, source, coRLE);
    EXPECT_EQ(dest.Position(), dest.Size());
    EXPECT_EQ(Contents(dest).substr(0, 10), "0123456789");
    // Expand reads from the current position, so dest goes back to where the header begins. From 0
    // the digits would hide the signature.
    dest.SetPosition(10);
    vcl::TMemoryStream out;
    c.Expand(out, dest);
    EXPECT_EQ(Contents(out), std::string(400, 'k'));
}
