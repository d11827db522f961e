// What a compressed field stores: exactly what Compress writes for the plain value, read
// back by an independent reader, and the plain values that reach it from elsewhere.
#include <gtest/gtest.h>

#include "CompressedDb.h"
#include "db/CBlobStream.h"

using namespace brevix;
using namespace db_test;

namespace {

// Values travel both ways between a compressed field and its column, and the raw column bytes are
// checked at each end. StoredBytes writes a table of cases through a field, compares the column
// with the output of Compressed, and lets the command-line tool expand it. The CompressedTable
// tests mostly go the other way: StoreRaw places bytes made by the tool, left by a plain field or
// damaged on purpose, and the field has to read or refuse them. Key and level belong to the shared
// Brevix object and not to the field, so a test sets them there before it reads or writes.
struct StoreCase {
    const char* Name;
    std::string Plain;
    TCodingMethod Method;
    int32_t Key;
    bool Plainly;  // stored byte for byte, no header
};

// The test name says which case runs; gtest need not dump its bytes.
void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.Name; }

// The parameter pairs a back end with a case. The table fixture asks DbBackend for the first half,
// and the test body reads the second.
class StoredBytes : public CompressedTableOn<::testing::TestWithParam<std::tuple<Backend, StoreCase>>> {
protected:
    Backend DbBackend() const override { return std::get<0>(GetParam()); }
};

// A key forces a header even where nothing is compressed. Text(300) with coNone and key 99 is not
// stored plainly, and an empty value with a key has header bytes where one without a key has none.
const StoreCase kStoreCases[] = {
    {"NewFieldMethodStoresPlain", Text(5000), coNone, 0, true},
    {"TwentyBytesStayPlain", Text(20), coLZH5, 0, true},
    {"IncompressibleStaysPlain", brevix::test::RandomBytes(3000, 7), coLZH5, 0, true},
    {"EmptyIsZeroBytes", "", coLZH5, 0, true},
    {"Lh5", Text(70000), coLZH5, 0, false},
    {"Lzh", Text(5000), coLZH, 0, false},
    {"Rle", std::string(4000, 'a') + Text(100), coRLE, 0, false},
    {"Lh5Locked", Text(5000), coLZH5, 4711, false},
    {"StoredLocked", Text(300), coNone, 99, false},
    {"EmptyLocked", "", coLZH5, 99, false},
};

}  // namespace

TEST_P(StoredBytes, AreWhatCompressWritesAndExpandElsewhere) {
    const StoreCase& c = std::get<1>(GetParam());
    Brevix.SetKey(c.Key);
    b->SetCompressionMethod(c.Method);
    Table().Edit();
    b->SetAsString(c.Plain);
    // An empty value is null only without a key; with one, the column holds a header, which is not
    // null. The same is asked again after Post, when the value comes from the stored row.
    EXPECT_EQ(b->IsNull(), c.Plain.empty() && c.Key == 0);
    Table().Post();

    const std::string stored = Stored("b");
    const std::string expected = Compressed(c.Plain, c.Method, c.Key);
    // Stored reports a null column as "<null>", so an empty expected value has to be turned into
    // that word before comparing.
    EXPECT_EQ(stored, expected.empty() ? "<null>" : expected);
    if (c.Plainly) EXPECT_EQ(expected, c.Plain);
    else EXPECT_EQ(expected.substr(0, 5), "ZAVO\x1A");
    EXPECT_EQ(b->AsString(), c.Plain);
    // The size is that of the plain value, not the number of bytes in the column.
    EXPECT_EQ(b->BlobSize(), static_cast<int64_t>(c.Plain.size()));
    EXPECT_EQ(b->IsNull(), c.Plain.empty() && c.Key == 0);

    // The brevix tool, in a process of its own, expands the column to the plain value.
    if (!expected.empty()) {
        WriteFile(dir.Path() + "column.bvx", stored);
        ASSERT_EQ(RunTool("expand -f " + (dir.Path() + "column.bvx") + " -o " + (dir.Path() + "column.out"), c.Key), 0);
        EXPECT_EQ(ReadFile(dir.Path() + "column.out"), c.Plain);
    }
}

INSTANTIATE_TEST_SUITE_P(Field, StoredBytes,
                         ::testing::Combine(::testing::Values(Backend::SQLite, Backend::Pg),
                                            ::testing::ValuesIn(kStoreCases)),
                         [](const auto& info) {
                             // Case name and back end together keep the test names unique, which
                             // gtest requires within a suite.
                             return std::string(std::get<1>(info.param).Name) + "_" +
                                    vcldb_test::BackendName({std::get<0>(info.param), info.index});
                         });

// The CompressedTable tests of every file in this folder, on each back end.
INSTANTIATE_FOR_BACKENDS(CompressedTable);

TEST_P(CompressedTable, ValuesCompressedByTheToolReadBack) {
    const std::string plain = Text(20000, 3);
    WriteFile(dir.Path() + "plain.txt", plain);
    for (const char* method : {"lh5", "lzh", "rle"}) {
        for (int32_t key : {0, 1234}) {
            SCOPED_TRACE(std::string(method) + " key " + std::to_string(key));
            ASSERT_EQ(RunTool("compress -f -m " + std::string(method) + " " + (dir.Path() + "plain.txt") + " -o " +
                                  (dir.Path() + "plain.bvx"),
                              key),
                      0);
            StoreRaw("m", ReadFile(dir.Path() + "plain.bvx"));
            // The key only has to match when the value is read, so it can be set after the bytes
            // are stored.
            Brevix.SetKey(key);
            EXPECT_EQ(m->AsString(), plain);
            // Reading coded bytes must leave the memo's translation setting as it was, or later
            // plain text would be read differently.
            EXPECT_TRUE(m->Transliterate());
        }
    }
}

TEST_P(CompressedTable, FieldsCompressAtTheLevelOfTheirSource) {
    const std::string text = Text(20000, 3), memo = Text(6000, 4);
    m->SetCompressionMethod(coLZH);
    for (const TLevelInfo& level : kLevels) {
        SCOPED_TRACE(level.TypedName);
        // Set once on the source, the level applies to both fields, while each keeps its own
        // method: LH5 for b and LZH for m.
        Brevix.SetCompressionLevel(level.Level);
        Table().Edit();
        b->SetAsString(text);
        m->SetAsString(memo);
        Table().Post();
        EXPECT_EQ(Stored("b"), Compressed(text, coLZH5, 0, level.Level));
        EXPECT_EQ(Stored("m"), Compressed(memo, coLZH, 0, level.Level));
        EXPECT_EQ(b->AsString(), text);
        EXPECT_EQ(m->AsString(), memo);
    }
}

TEST_P(CompressedTable, PlainValuesFromElsewhereReadBackUnchanged) {
    // Written before the column was compressed, or by a plain field: no signature.
    const std::string old = "written by a plain field, long enough to have a header";
    StoreRaw("b", old);
    EXPECT_EQ(b->AsString(), old);
    // Shorter than a header, so it cannot be a compressed value and must come back as it is.
    StoreRaw("b", "short");
    EXPECT_EQ(b->AsString(), "short");

    // Without a CompressSource the field shows the stored bytes, header and all.
    const std::string packed = Compressed(Text(4000), coLZH5);
    StoreRaw("b", packed);
    // The source decides in both directions: without it, reading shows the coded bytes, and the
    // write below stores the text uncompressed.
    b->SetCompressSource(nullptr);
    EXPECT_EQ(b->AsString(), packed);
    Table().Edit();
    b->SetAsString(Text(4000));
    Table().Post();
    EXPECT_EQ(Stored("b"), Text(4000));
}

TEST_P(CompressedTable, APlainValueThatBeginsWithTheSignatureIsTakenAsCompressed) {
    // "XYZ" stands where the method name belongs, straight after the five signature bytes. The
    // zeros bring the value to 38 bytes, longer than a header, so it is not passed over as too
    // short.
    StoreRaw("b", std::string("ZAVO\x1AXYZ", 8) + std::string(30, '\0'));
    EXPECT_THROW(b->AsString(), EUnrecognizedCompressionMethod);
}

TEST_P(CompressedTable, ALockedValueNeedsItsKey) {
    Brevix.SetKey(77);
    Table().Edit();
    m->SetAsString(Text(3000));
    Table().Post();
    const std::string stored = Stored("m");

    EXPECT_EQ(m->AsString(), Text(3000));
    // 78 is a wrong key and 0 is no key at all; both must be refused.
    for (int32_t key : {78, 0}) {
        SCOPED_TRACE(key);
        Brevix.SetKey(key);
        EXPECT_THROW(m->AsString(), EInvalidKey);
        EXPECT_TRUE(m->Transliterate());
        // Copying the value elsewhere fails before anything is stored.
        Table().Edit();
        b->SetAsString("kept");
        // Cleared after the assignment so that the flag can show whether the failing Assign
        // touched b.
        b->SetModified(false);
        EXPECT_THROW(b->Assign(*m), EInvalidKey);
        EXPECT_FALSE(b->Modified());
        EXPECT_EQ(b->AsString(), "kept");
        Table().Post();
        EXPECT_EQ(Stored("m"), stored);
    }
}

namespace {

// Takes its string by value, so the caller's original stays intact for the next damaged variant.
// The index is not checked and must lie inside the string.
std::string WithByte(std::string s, size_t at, char value) {
    s[at] = value;
    return s;
}

}  // namespace

TEST_P(CompressedTable, DamagedStoredValuesAreReportedAndChangeNothing) {
    const std::string good = Compressed(Text(6000), coLZH5);
    const std::string goodRle = Compressed(std::string(500, 'x') + Text(200), coRLE);
    // Offsets count from the start of the value: the method name begins at 5, the archive type is
    // at 12 and the checksum at 13. The header takes 21 bytes, so byte 30 of the RLE value is
    // coded data. Flipping a bit with XOR makes sure that the byte really changes.
    const std::pair<const char*, std::string> damaged[] = {
        {"checksum", WithByte(good, 13, static_cast<char>(good[13] ^ 1))},
        {"archive type", WithByte(good, 12, 1)},
        {"method", WithByte(good, 5, 'X')},
        {"coded bytes", WithByte(goodRle, 30, static_cast<char>(goodRle[30] ^ 0x40))},
        {"cut short", good.substr(0, good.size() / 2)},
        {"huge size", WithByte(good, 11, 0x7F)},
        {"only a header", good.substr(0, 21)},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        StoreRaw("m", bytes);
        EXPECT_THROW(m->AsString(), vcl::Exception);
        EXPECT_TRUE(m->Transliterate());
        // Opened for changing, it fails the same way and stores nothing.
        Table().Edit();
        // A stream opened for reading and writing must expand the existing value first, so it
        // already fails in its constructor, before the field is marked as modified.
        EXPECT_THROW(TCBlobStream(m, vcl::bmReadWrite), vcl::Exception);
        EXPECT_FALSE(m->Modified());
        EXPECT_TRUE(m->Transliterate());
        // Posting after the failure must leave the damaged bytes exactly as they were.
        Table().Post();
        EXPECT_EQ(Stored("m"), bytes);
    }
}
