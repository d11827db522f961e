// Expanding archives into files: selection, targets, confirmation, the running sum,
// keys, dates, attributes and free space.
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;

// An archive of stored entries with the given names and contents.
std::string StoredArchive(const std::vector<std::pair<std::string, std::string>>& entries, int32_t total = -1) {
    std::vector<ImageEntry> image;
    int32_t sum = 0;
    for (const auto& [name, data] : entries) {
        // The size and checksum are taken from the data itself, so an entry built here passes the
        // checks made on it, and a failing test points at the expansion and not at the image.
        image.push_back({name, data, static_cast<int32_t>(data.size()), coNone, ByteSum(data)});
        sum += static_cast<int32_t>(data.size());
    }
    // A negative total stands for the real sum of the sizes. The walk ends on this header value,
    // so a caller that passes its own decides how many entries count as part of the archive.
    return ArchiveImage(total < 0 ? sum : total, image);
}

TEST(ExpandArchive, SelectionListPicksEntriesInAnyCaseAndReturnsThePathsWritten) {
    TempDir dir;
    WriteFile(dir / "a.arc", StoredArchive({{"a.txt", "aaa"}, {"b.txt", "bb"}, {"sub\\c.txt", "c"}}));
    TBrevix component;
    component.SetTargetPath(dir / "out");
    component.SetMakeDirectories(true);

    // An empty list selects nothing, which is different from the null list further down that
    // selects every entry. With nothing selected, not even the target directory is made.
    vcl::TStringList empty;
    component.ExpandFiles(dir / "a.arc", &empty);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_FALSE(Exists(dir / "out"));

    // The list works both ways: it goes in holding entry names and comes back holding the paths
    // written. The case of those paths follows the archive, so A.TXT returns as out/a.txt, and the
    // backslash becomes a directory level.
    vcl::TStringList pick{"A.TXT", "SUB\\C.TXT"};
    component.ExpandFiles(dir / "a.arc", &pick);
    EXPECT_EQ(Strings(pick), (std::vector<std::string>{dir / "out/a.txt", dir / "out/sub/c.txt"}));
    EXPECT_EQ(ReadFile(dir / "out/sub/c.txt"), "c");
    EXPECT_FALSE(Exists(dir / "out/b.txt"));

    component.ExpandFiles(dir / "a.arc", nullptr);
    EXPECT_EQ(ReadFile(dir / "out/b.txt"), "bb");
}

TEST(ExpandArchive, MissingDirectoriesSkipTheEntryOrStopTheCall) {
    TempDir dir;
    WriteFile(dir / "a.arc", StoredArchive({{"sub\\b.txt", "b"}, {"top.txt", "t"}}));
    TBrevix component;
    // SetMakeDirectories is not called here, so the missing sub directory makes the first entry
    // fail while top.txt can still be written.
    component.SetTargetPath(dir.Path());
    vcl::TStringList all{"sub\\b.txt", "top.txt"};
    component.ExpandFiles(dir / "a.arc", &all);
    EXPECT_EQ(Strings(all), std::vector<std::string>{dir / "top.txt"});
    // With this set, the same missing directory raises at the first entry instead of passing over
    // it. The caller's list still has its two items after the throw, as the next checks show.
    component.SetExceptionOnFileError(true);
    vcl::TStringList kept{"sub\\b.txt", "top.txt"};
    EXPECT_THROW(component.ExpandFiles(dir / "a.arc", &kept), vcl::EFOpenError);
    EXPECT_EQ(kept.Count(), 2);
}

TEST(ExpandArchive, RootedNamesStayBelowTheTargetUnlessAllowed) {
    TempDir dir;
    const std::string elsewhere = dir / "elsewhere/X.TXT";
    std::string rooted = elsewhere;
    // Entry names separate directories with backslashes, so the absolute path is turned into that
    // form before it goes into the archive.
    std::replace(rooted.begin(), rooted.end(), '/', '\\');
    WriteFile(dir / "r.arc", StoredArchive({{rooted, "rooted"}}));
    ::mkdir((dir / "elsewhere").c_str(), 0755);

    TBrevix component;
    component.SetTargetPath(dir / "out/");
    component.SetMakeDirectories(true);
    vcl::TStringList list{rooted};
    component.ExpandFiles(dir / "r.arc", &list);
    // The rooted name is hung below the target as a whole: its own leading slash joins it to
    // "out", giving <dir>/out/<full path of elsewhere>/X.TXT. That needs a chain of new
    // directories, hence SetMakeDirectories above.
    EXPECT_EQ(Strings(list), std::vector<std::string>{dir.Path() + "out" + elsewhere});
    EXPECT_FALSE(Exists(elsewhere));

    component.SetAllowRootedNames(true);
    component.ExpandFiles(dir / "r.arc", nullptr);
    EXPECT_EQ(ReadFile(elsewhere), "rooted");
}

TEST(ExpandArchive, CheckFileAnswersSkipRedirectOrStop) {
    TempDir dir;
    WriteFile(dir / "a.arc", StoredArchive({{"1", "one"}, {"2", "two"}, {"3", "three"}, {"4", "four"}}));
    struct Case {
        std::string answerFor;
        std::string answer;
        std::vector<std::string> written;
    };
    // The three answers in turn: "*" ends the whole call, so 3 and 4 are both missing; an empty
    // path drops just entry 2; any other path becomes the new target and is also what the list
    // returns.
    const Case cases[] = {
        {"3", "*", {dir / "1", dir / "2"}},
        {"2", "", {dir / "1", dir / "3", dir / "4"}},
        {"2", dir / "moved", {dir / "1", dir / "moved", dir / "3", dir / "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        TempDir out;
        TBrevix component;
        component.SetTargetPath(dir.Path());
        component.OnCheckFile = [&](std::string& path, TCProcessMode mode) {
            EXPECT_EQ(mode, cmExpand);
            // The handler is given the full target path and not the entry name, so the comparison
            // has to include the directory.
            if (path == dir / c.answerFor) path = c.answer;
        };
        vcl::TStringList list{"1", "2", "3", "4"};
        component.ExpandFiles(dir / "a.arc", &list);
        // The returned list is compared, not the directory, because all cases expand into the same
        // dir and files from an earlier case are still there.
        EXPECT_EQ(Strings(list), c.written);
    }
    EXPECT_EQ(ReadFile(dir / "moved"), "two");
}

TEST(ExpandArchive, TheRunningSumEndsTheWalk) {
    TempDir dir;
    TBrevix component;
    component.SetTargetPath(dir.Path());
    // Entries of size 0 add nothing: with a total of 0 nothing is expanded, and entries
    // behind the point where the sum reaches the total are left alone.
    WriteFile(dir / "zero.arc", StoredArchive({{"z1", ""}, {"z2", ""}}));
    component.ExpandFiles(dir / "zero.arc", nullptr);
    EXPECT_FALSE(Exists(dir / "z1"));
    // The total is 3 and s1 alone brings the sum to 3, so the walk is over before s2 is looked at.
    WriteFile(dir / "sum.arc", StoredArchive({{"s1", "abc"}, {"s2", ""}}));
    component.ExpandFiles(dir / "sum.arc", nullptr);
    EXPECT_TRUE(Exists(dir / "s1"));
    EXPECT_FALSE(Exists(dir / "s2"));
    // Unselected entries count towards the sum; bytes behind the archive are no entries.
    const std::string tail = StoredArchive({{"ghost", "boo"}}).substr(21);
    // Cutting the 21 header bytes off a second archive leaves one well-formed entry. The total
    // here is 2, reached after t2, so ghost is not found although the list names it.
    WriteFile(dir / "tail.arc", StoredArchive({{"t1", "1"}, {"t2", "2"}}) + tail);
    vcl::TStringList pick{"t2", "ghost"};
    component.ExpandFiles(dir / "tail.arc", &pick);
    EXPECT_EQ(Strings(pick), std::vector<std::string>{dir / "t2"});
}

TEST(ExpandArchive, LockedEntriesNeedTheKeyAndLeaveNoFileWithoutIt) {
    TempDir dir;
    WriteFile(dir / "in/secret", "secret text");
    TBrevix locker;
    locker.SetKey(4242);
    locker.SetTargetPath(dir / "in/");
    vcl::TStringList list{dir / "in/secret"};
    locker.CompressFiles(dir / "k.arc", list, coRLE);

    TBrevix reader;
    reader.SetTargetPath(dir / "out/");
    reader.SetMakeDirectories(true);
    EXPECT_THROW(reader.ExpandFiles(dir / "k.arc", nullptr), EInvalidKey);
    EXPECT_FALSE(Exists(dir / "out/secret"));
    // A wrong key, here off by one, must be refused just like no key at all, and again without
    // leaving a file behind.
    reader.SetKey(4243);
    EXPECT_THROW(reader.ExpandFiles(dir / "k.arc", nullptr), EInvalidKey);
    EXPECT_FALSE(Exists(dir / "out/secret"));
    reader.SetKey(4242);
    reader.ExpandFiles(dir / "k.arc", nullptr);
    EXPECT_EQ(ReadFile(dir / "out/secret"), "secret text");
}

TEST(ExpandArchive, DamagedDataRaisesAfterWritingAndKeepsTheFile) {
    TempDir dir;
    // Size and total agree at 4, so the walk itself finds nothing wrong and the checksum is the
    // one thing that does not fit the data.
    std::vector<ImageEntry> entries{{"bad", "data", 4, coNone, 12345}};
    WriteFile(dir / "d.arc", ArchiveImage(4, entries));
    TBrevix component;
    component.SetTargetPath(dir.Path());
    EXPECT_THROW(component.ExpandFiles(dir / "d.arc", nullptr), EBadChecksum);
    EXPECT_EQ(ReadFile(dir / "bad"), "data");
}

TEST(ExpandArchive, RestoredFilesCarryDateAndReadOnlyBitAndReplaceOnlyWritableFiles) {
    TempDir dir;
    WriteFile(dir / "in/ro.txt", "read only");
    SetModified(dir / "in/ro.txt", LocalTime(2011, 2, 3, 4, 5, 6));
    // The file is made read-only last, after its contents and date are in place.
    MakeReadOnly(dir / "in/ro.txt");
    WriteFile(dir / "in/rw.txt", "writable");
    SetModified(dir / "in/rw.txt", LocalTime(2001, 9, 8, 7, 6, 4));
    TBrevix component;
    component.SetTargetPath(dir / "in/");
    vcl::TStringList list{dir / "in/ro.txt", dir / "in/rw.txt"};
    component.CompressFiles(dir / "a.arc", list, coNone);
    vcl::TMemoryStream source;
    Fill(source, "from a stream");
    component.CompressStreamToArchive(dir / "a.arc", source, "stream.txt", coNone);

    component.SetTargetPath(dir / "out/");
    component.SetMakeDirectories(true);
    component.ExpandFiles(dir / "a.arc", nullptr);
    EXPECT_EQ(Modified(dir / "out/ro.txt"), LocalTime(2011, 2, 3, 4, 5, 6));
    EXPECT_TRUE(IsReadOnly(dir / "out/ro.txt"));
    EXPECT_EQ(Modified(dir / "out/rw.txt"), LocalTime(2001, 9, 8, 7, 6, 4));
    EXPECT_FALSE(IsReadOnly(dir / "out/rw.txt"));
    EXPECT_EQ(ReadFile(dir / "out/stream.txt"), "from a stream");

    // A second expansion replaces the writable files; the read-only one cannot be
    // replaced, whoever runs the call, and counts as a file that cannot be created.
    WriteFile(dir / "out/rw.txt", "changed");
    vcl::TStringList again{"ro.txt", "rw.txt", "stream.txt"};
    component.ExpandFiles(dir / "a.arc", &again);
    // The read-only file is missing from the result without an error, and the entries behind it
    // are still expanded.
    EXPECT_EQ(Strings(again), (std::vector<std::string>{dir / "out/rw.txt", dir / "out/stream.txt"}));
    EXPECT_EQ(ReadFile(dir / "out/rw.txt"), "writable");
    component.SetExceptionOnFileError(true);
    // The same refusal now raises, because file errors are no longer passed over.
    EXPECT_THROW(component.ExpandFiles(dir / "a.arc", nullptr), vcl::EFOpenError);
}

TEST(ExpandArchive, FreeSpaceCheck) {
    TempDir dir;
    TBrevix component;
    EXPECT_EQ(component.CheckDiskSpace("/no/such/dir/file"), INT32_MAX);  // off: the disk is not asked
    component.SetCheckSpaceBeforeExpand(true);
    // None of these directories exist, yet a figure for the disk must still come back.
    const float free = component.DiskFree(dir / "not/yet/made/file");
    EXPECT_GT(free, 0.0f);
    const int32_t space = component.CheckDiskSpace(dir / "new");
    EXPECT_GT(space, 0);
    WriteFile(dir / "old", std::string(5000, 'o'));
    EXPECT_GT(component.CheckDiskSpace(dir / "old"), 0);

    // An entry larger than the space there is stops the call naming the target.
    WriteFile(dir / "huge.arc", ArchiveImage(INT32_MAX, {{"huge", "", INT32_MAX, coNone, 0}}));
    component.SetTargetPath(dir.Path());
    // The entry claims INT32_MAX (2147483647) bytes, so the refusal can be tested just where less
    // than that is free; on a roomier disk this part is skipped.
    if (free < 2.0e9f) {
        try {
            component.ExpandFiles(dir / "huge.arc", nullptr);
            FAIL();
        } catch (const EInsufficientDiskSpace& e) {
            EXPECT_EQ(std::string(e.what()), "Not enough disk space to expand " + dir.Path() + "huge");
        }
        EXPECT_FALSE(Exists(dir / "huge"));
    }
}

TEST(ExpandArchive, StreamFromArchiveAppendsEveryEntryOfTheName) {
    TempDir dir;
    WriteFile(dir / "s.arc", StoredArchive({{"twice", "first "}, {"other", "x"}, {"TWICE", "second"}}));
    TBrevix component;
    component.SetTargetPath(dir / "never/");
    component.SetCheckSpaceBeforeExpand(true);
    vcl::TMemoryStream out;
    // The stream already holds one byte and stands behind it, so the result shows that expansion
    // writes at the current position and does not clear what was there.
    out.WriteBuffer(">", 1);
    component.ExpandStreamFromArchive(dir / "s.arc", out, "twice");
    EXPECT_EQ(Contents(out), ">first ");  // an exact match wins over names equal ignoring case
    vcl::TMemoryStream both;
    // "Twice" equals neither stored name exactly, so both match ignoring case and their contents
    // are joined in archive order.
    component.ExpandStreamFromArchive(dir / "s.arc", both, "Twice");
    EXPECT_EQ(Contents(both), "first second");
    vcl::TMemoryStream none;
    // A name that matches nothing is not an error: the call returns and the stream stays empty.
    component.ExpandStreamFromArchive(dir / "s.arc", none, "absent");
    EXPECT_EQ(none.Size(), 0);
}

}  // namespace
}  // namespace brevix
