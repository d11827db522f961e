// The archive's byte layout: headers, entry headers, names and coded data.
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;

// Two files with fixed dates: one whose RLE coding would grow (so it is stored), one that
// RLE shrinks. The archive is compared with bytes worked out by hand.
TEST(ArchiveFormat, ArchiveOfFixedFilesIsByteExact) {
    struct Case {
        int32_t key;
        uint8_t k[4];  // key bytes, least significant first
    };
    // Key 0 leaves the coded bytes and checksums plain. The bytes of 0x01020304 all differ, so
    // scrambling in the wrong byte order would show.
    for (const Case& c : {Case{0, {0, 0, 0, 0}}, Case{0x01020304, {4, 3, 2, 1}}}) {
        SCOPED_TRACE(c.key);
        TempDir dir;
        // The length is passed along because this is raw data: three plain bytes would become four
        // when coded, so the entry must fall back to storing.
        const std::string stored("x\x94y", 3);                  // RLE would write 78 94 00 79
        const std::string runs = std::string(30, 'A') + "xyz";  // RLE: 41 94 1E 78 79 7A
        WriteFile(dir / "a.txt", stored);
        WriteFile(dir / "sub/b.txt", runs);
        SetModified(dir / "a.txt", LocalTime(2020, 6, 15, 13, 45, 30));
        SetModified(dir / "sub/b.txt", LocalTime(1999, 12, 31, 23, 59, 58));
        MakeReadOnly(dir / "sub/b.txt");

        TBrevix component;
        component.SetKey(c.key);
        component.SetTargetPath(dir.Path());
        vcl::TStringList list{dir / "a.txt", dir / "sub/b.txt"};
        component.CompressFiles(dir / "out.arc", list, coRLE);

        // XORs each data byte with the key bytes in turn. The index starts at 0 again for each
        // entry, so the second entry does not continue the key where the first one stopped. A zero
        // key changes nothing.
        auto scramble = [&](std::string data) {
            for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(data[i] ^ c.k[i % 4]);
            return data;
        };
        const int32_t lock = c.key != 0 ? 2 : 0;
        ByteBuilder expected;
        // The archive header takes 5 + 3 + 4 + 1 + 4 + 4 = 21 bytes. Its total of 36 is the sum of
        // the plain sizes, 3 + 33, not of the coded ones.
        expected.str(std::string("ZAVO\x1A", 5)).str("RLE").u32(36).u8(1).u32(0).u32(static_cast<uint32_t>(lock));
        // The checksum adds up the plain bytes before scrambling, 0x78 + 0x94 + 0x79 = 120 + 148 +
        // 121 = 389, and then the key. Method 0 with equal sizes marks the stored entry.
        expected.u16(5)
            .u32(DosDate(2020, 6, 15, 13, 45, 30))
            .u16(0x20)
            .u32(3)
            .u32(3)
            .u8(0)
            .u32(static_cast<uint32_t>(389 + c.key))
            .u32(static_cast<uint32_t>(lock))
            .str("a.txt")
            .str(scramble(stored));
        // Attribute 0x21 differs from the 0x20 above by the read-only bit. The 33 plain bytes code
        // to 6, because 41 94 1E stands for 30 times 'A'.
        expected.u16(9)
            .u32(DosDate(1999, 12, 31, 23, 59, 58))
            .u16(0x21)
            .u32(33)
            .u32(6)
            .u8(1)
            .u32(static_cast<uint32_t>(30 * 65 + 120 + 121 + 122 + c.key))
            .u32(static_cast<uint32_t>(lock))
            .str("sub\\b.txt")
            .str(scramble(std::string("\x41\x94\x1E\x78\x79\x7A", 6)));
        EXPECT_EQ(ReadFile(dir / "out.arc"), expected.data());
        EXPECT_EQ(list.Count(), 2);
        // The caller's list is rewritten in place, from full paths to the names as stored.
        EXPECT_EQ(list[1], "sub\\b.txt");
    }
}

TEST(ArchiveFormat, EmptyListMakesAHeaderOnlyArchive) {
    TempDir dir;
    TBrevix component;
    vcl::TStringList list;
    component.CompressFiles(dir / "empty.arc", list, coNone);
    EXPECT_EQ(ReadFile(dir / "empty.arc"), ArchiveImage(0, {}));
}

TEST(ArchiveFormat, CheckHeaderTreatsShortStreamsAsEmptyArchives) {
    TBrevix component;
    // 20 is the longest length that still cannot hold the 21-byte header.
    for (size_t n : {0u, 1u, 20u}) {
        vcl::TMemoryStream s;
        Fill(s, std::string(n, 'Z'));
        TBrevixHeader header{};
        std::string id = "RLEXTRA";
        component.CheckHeader(s, header, id);
        // The stream is put back where it was, so a caller can go on to write a header there.
        EXPECT_EQ(s.Position(), 0);
        // The id is both input and output: seven letters go in, and three come back, the width of
        // the header field.
        EXPECT_EQ(id, "RLE");
        EXPECT_EQ(header.ArchiveType, caMulti);
        EXPECT_EQ(int32_t{header.OriginalSize}, 0);
        EXPECT_EQ(std::string(header.CompressID, 3), "RLE");
    }
}

TEST(ArchiveFormat, CheckHeaderRejectsWhatIsNoArchive) {
    TBrevix component;
    auto check = [&](const std::string& bytes) {
        vcl::TMemoryStream s;
        Fill(s, bytes);
        TBrevixHeader header{};
        std::string id;
        component.CheckHeader(s, header, id);
    };
    std::string notSigned = ArchiveImage(0, {});
    // Index 3 is the last letter of the ZAVO signature.
    notSigned[3] = 'X';
    EXPECT_THROW(check(notSigned), EInvalidHeader);
    try {
        check(ArchiveImage(0, {}, "NON", caSingle));
        FAIL();
    } catch (const EInvalidHeaderArchiveType& e) {
        EXPECT_STREQ(e.what(), "Archive type must be caMulti");
    }
    EXPECT_THROW(check(ArchiveImage(0, {}, "XYZ")), EUnrecognizedCompressionMethod);
    // The handler is given the unknown id and can accept it, so the same bytes that threw just
    // before now pass.
    component.OnRecognize = [](const std::string& id, bool& ok) { ok = id == "XYZ"; };
    EXPECT_NO_THROW(check(ArchiveImage(0, {}, "XYZ")));
}

TEST(ArchiveFormat, GetFileHeaderReportsTruncatedEntries) {
    TBrevix component;
    // Dropping the 21-byte archive header leaves one entry: 25 fixed bytes, 4 of name and 3 of
    // data.
    const std::string full = ArchiveImage(3, {{"name", "abc", 3}}).substr(21);
    struct Case {
        size_t length;
        bool complete;
    };
    // 24 is one byte short of the fixed part, and 27 cuts the name after two of its four letters.
    // 29 ends right after the name and counts as complete, so missing data is not this call's
    // concern.
    for (const Case& c : {Case{24, false}, Case{27, false}, Case{29, true}}) {
        vcl::TMemoryStream s;
        Fill(s, full.substr(0, c.length));
        TArchiveEntryHeader h{};
        std::string name;
        EXPECT_EQ(component.GetFileHeader(s, h, name), c.complete) << c.length;
    }
    vcl::TMemoryStream negative;
    // The name length 0xFFFF reads as -1 in a signed 16-bit field. With 2 + 23 = 25 bytes the
    // fixed part is whole, so only the negative length can cause the refusal.
    Fill(negative, ByteBuilder().u16(0xFFFF).str(std::string(23, '\0')).data());
    TArchiveEntryHeader h{};
    std::string name;
    EXPECT_FALSE(component.GetFileHeader(negative, h, name));
}

TEST(ArchiveFormat, PutFileHeaderSetsTheNameLengthAndRefusesNamesItCannotDescribe) {
    TBrevix component;
    vcl::TMemoryStream s;
    TArchiveEntryHeader h{};
    // A wrong length set by the caller must be replaced by that of the name passed in, here 0.
    h.NameLength = 99;
    component.PutFileHeader(s, h, "");
    EXPECT_EQ(int16_t{h.NameLength}, 0);
    EXPECT_EQ(s.Size(), 25);
    // 32768 is one more than a signed 16-bit length can hold. The check comes before any write, so
    // the stream keeps its 25 bytes.
    EXPECT_THROW(component.PutFileHeader(s, h, std::string(32768, 'n')), EEntryNameTooLong);
    EXPECT_EQ(s.Size(), 25);
}

}  // namespace
}  // namespace brevix
