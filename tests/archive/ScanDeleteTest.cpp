// Listing the entries of an archive and deleting entries from archive files.
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;

// Runs scans and deletions on images built in memory; several tests compare the resulting archive
// byte for byte, which covers untouched entries, header and total at once. kThree is the common
// input: three entries of original size 3 give the total 9, and a.txt and A.TXT differ only in
// case, which shows how names are matched. Scans append one TArchiveEntryInfo per entry to a list,
// while deletions rewrite the file and may consult OnCheckFile first.
const std::string kThree = ArchiveImage(
    9, {{"a.txt", "aaa", 3, coNone, 291}, {"b", "bb", 3, coRLE, 7, -999, 2, 0x12345678, 0x21}, {"A.TXT", "x", 3}});

TEST(ScanArchive, ListsEveryEntryWithItsHeaderFieldsAndOffsets) {
    TBrevix component;
    vcl::TMemoryStream stream;
    // Three foreign bytes in front show that the scan starts at the current position and that
    // offsets count from the start of the stream.
    stream.WriteBuffer("pad", 3);
    stream.WriteBuffer(kThree.data(), static_cast<int64_t>(kThree.size()));
    stream.SetPosition(3);
    vcl::TStringList list;
    component.ScanCompressedStream(stream, list);
    ASSERT_EQ(Strings(list), (std::vector<std::string>{"a.txt", "b", "A.TXT"}));
    const auto* first = static_cast<TArchiveEntryInfo*>(list.Objects(0));
    const auto* second = static_cast<TArchiveEntryInfo*>(list.Objects(1));
    EXPECT_EQ(first->HeaderOffset, 3 + 21);
    // 24 for the first entry, plus 25 fixed bytes, 5 for the name a.txt and 3 of data, gives 57.
    EXPECT_EQ(second->HeaderOffset, first->HeaderOffset + 25 + 5 + 3);
    EXPECT_FALSE(first->Locked);
    EXPECT_TRUE(second->Locked);
    EXPECT_EQ(second->FileDate, 0x12345678u);
    EXPECT_EQ(second->Attributes, 0x21);
    EXPECT_EQ(second->Method, coRLE);
    EXPECT_EQ(second->Checksum, 7);
    EXPECT_EQ(second->CompressedSize, 2);

    // The list is not cleared first.
    stream.SetPosition(3);
    component.ScanCompressedStream(stream, list);
    EXPECT_EQ(list.Count(), 6);
    component.FreeFileList(&list);
    EXPECT_EQ(list.Count(), 0);
}

TEST(ScanArchive, StreamsTooShortForAnEntryListNothing) {
    TBrevix component;
    struct Case {
        std::string bytes;
        int listed;
    };
    // A 21-byte header and a 25-byte nameless entry make 46 bytes, the least that can hold an
    // entry; at 45 even foreign bytes give an empty list instead of an exception.
    const Case cases[] = {
        {ArchiveImage(0, {}), 0},
        {std::string(45, 'q'), 0},  // not an archive, but too short to be looked at
        {ArchiveImage(0, {{"", "", 0}}), 1},
    };
    for (const Case& c : cases) {
        vcl::TMemoryStream s;
        Fill(s, c.bytes);
        vcl::TStringList list;
        component.ScanCompressedStream(s, list);
        EXPECT_EQ(list.Count(), c.listed) << c.bytes.size();
    }
    vcl::TMemoryStream single;
    Fill(single, ArchiveImage(0, {{"x", "", 0}}, "NON", caSingle));
    vcl::TStringList list;
    EXPECT_THROW(component.ScanCompressedStream(single, list), EInvalidHeaderArchiveType);
}

TEST(DeleteArchive, RemovesEveryEntryOfTheListedNamesAndRecountsTheTotal) {
    TempDir dir;
    WriteFile(dir / "d.arc", kThree);
    TBrevix component;
    // Without regard to case A.txt covers both a.txt and A.TXT, leaving a total of 9 - 3 - 3 = 3;
    // a name that is not found changes nothing.
    vcl::TStringList list{"A.txt", "not there"};
    component.DeleteFiles(dir / "d.arc", list);
    EXPECT_EQ(ReadFile(dir / "d.arc"), ArchiveImage(3, {{"b", "bb", 3, coRLE, 7, -999, 2, 0x12345678, 0x21}}));
    EXPECT_FALSE(Exists(dir / "d.$$$"));

    vcl::TStringList last{"b"};
    component.DeleteFiles(dir / "d.arc", last);
    EXPECT_EQ(ReadFile(dir / "d.arc"), ArchiveImage(0, {}));
}

TEST(DeleteArchive, CheckFileAnswersKeepEntries) {
    struct Case {
        std::string answerForFirst;
        std::vector<std::string> remaining;
        std::vector<std::string> listAfter;
    };
    // An empty answer keeps the entry and takes its name off the list, a star calls the whole
    // deletion off and empties the list, and the other text counts as consent. Names that were
    // deleted stay in the list.
    const Case cases[] = {
        {"", {"a.txt", "A.TXT"}, {"b"}},
        {"*", {"a.txt", "b", "A.TXT"}, {}},
        {"ignored", {"A.TXT"}, {"a.txt", "b"}},  // the exact match alone is deleted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answerForFirst);
        TempDir dir;
        WriteFile(dir / "d.arc", kThree);
        TBrevix component;
        int calls = 0;
        component.OnCheckFile = [&](std::string& name, TCProcessMode mode) {
            EXPECT_EQ(mode, cmDelete);
            // Later calls leave the name as it was, which lets the deletion go ahead.
            if (calls++ == 0) name = c.answerForFirst;
        };
        vcl::TStringList list{"a.txt", "b"};
        component.DeleteFiles(dir / "d.arc", list);
        EXPECT_EQ(Strings(list), c.listAfter);
        EXPECT_EQ(Names(component, dir / "d.arc"), c.remaining);
        if (c.answerForFirst == "*") {
            EXPECT_EQ(calls, 1);
            EXPECT_EQ(ReadFile(dir / "d.arc"), kThree);
        }
    }
}

TEST(DeleteArchive, ArchivesOfAtMost46BytesHoldNothingToCopy) {
    TempDir dir;
    TBrevix component;
    const std::string tiny = ArchiveImage(0, {{"", "", 0}});
    ASSERT_EQ(tiny.size(), 46u);
    WriteFile(dir / "tiny.arc", tiny);
    vcl::TStringList none;
    component.AppendFilesExcept(dir / "copy.arc", dir / "tiny.arc", none);
    // The copy has not even a header, although a stream scan does list this same nameless entry.
    EXPECT_EQ(ReadFile(dir / "copy.arc"), "");

    vcl::TStringList list{"x"};
    component.DeleteFiles(dir / "tiny.arc", list);
    EXPECT_EQ(ReadFile(dir / "tiny.arc"), "");
    vcl::TStringList scanned;
    component.ScanCompressedFile(dir / "tiny.arc", scanned);
    EXPECT_EQ(scanned.Count(), 0);
}

TEST(DeleteArchive, EditsArchivesOfUnknownMethodsAndRefusesNonArchives) {
    TempDir dir;
    TBrevix component;
    WriteFile(dir / "custom.arc", ArchiveImage(2, {{"keep", "k", 1}, {"drop", "d", 1}}, "ZZZ"));
    vcl::TStringList list{"drop"};
    component.DeleteFiles(dir / "custom.arc", list);
    // The unfamiliar identifier ZZZ does not hinder the deletion; it is kept, and the total drops
    // from 2 to 1.
    EXPECT_EQ(ReadFile(dir / "custom.arc"), ArchiveImage(1, {{"keep", "k", 1}}, "ZZZ"));

    WriteFile(dir / "plain.txt", std::string(60, 'p'));
    vcl::TStringList any{"x"};
    // 60 bytes are enough for the header to be looked at, so the file is refused, and it must stay
    // as it was.
    EXPECT_THROW(component.DeleteFiles(dir / "plain.txt", any), EInvalidHeader);
    EXPECT_EQ(ReadFile(dir / "plain.txt"), std::string(60, 'p'));

    // A stale temporary file from an earlier run is discarded first.
    WriteFile(dir / "b.arc", kThree);
    WriteFile(dir / "b.$$$", "stale bytes that are no archive at all, long enough");
    vcl::TStringList b{"b"};
    component.DeleteFiles(dir / "b.arc", b);
    // None of the stale bytes may reach the finished archive.
    EXPECT_EQ(Names(component, dir / "b.arc"), (std::vector<std::string>{"a.txt", "A.TXT"}));
}

}  // namespace
}  // namespace brevix
