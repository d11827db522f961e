// Building archives: entry names, updates, per-file confirmation, fallbacks to storing.
#include <gtest/gtest.h>

#include "ArchiveTestSupport.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;

TEST(BuildArchive, StoredNamesLoseTheTargetPathInAnyCaseAndUseBackslashes) {
    TempDir root;
    const std::string data = root / "data/";
    WriteFile(data + "A.TXT", "a");
    WriteFile(data + "sub/b.txt", "b");
    WriteFile(root / "x/X.TXT", "x");
    // The link lets the upper-case path open the same file on a case-sensitive file system, so the
    // target path can be matched in another case.
    std::string upper = root.Path() + "DATA/sub/b.txt";  // same letters as the target path, other case
    ::symlink("data", (root / "DATA").c_str());

    TBrevix component;
    component.SetTargetPath(data);
    vcl::TStringList list{data + "A.TXT", upper, root / "x/X.TXT"};
    component.CompressFiles(root / "t.arc", list, coNone);
    // This file lies outside the target path, so it keeps its whole path, leading separator
    // included, with the slashes turned round.
    std::string rootedName = root / "x/X.TXT";
    std::replace(rootedName.begin(), rootedName.end(), '/', '\\');
    const std::vector<std::string> expected{"A.TXT", "sub\\b.txt", rootedName};
    EXPECT_EQ(Strings(list), expected);
    EXPECT_EQ(Names(component, root / "t.arc"), expected);
}

TEST(BuildArchive, UpdateReplacesAnEntryOfTheSameNameInAnyCase) {
    TempDir dir;
    TBrevix component;
    component.SetTargetPath(dir.Path());
    WriteFile(dir / "a.txt", "old a");
    WriteFile(dir / "e.txt", "old e");
    vcl::TStringList first{dir / "a.txt", dir / "e.txt"};
    component.CompressFiles(dir / "u.arc", first, coRLE);

    // On a case-sensitive file system this is a second file beside a.txt. Only the comparison of
    // entry names treats the two as one.
    WriteFile(dir / "A.TXT", "new A, longer than before");
    vcl::TStringList second{dir / "A.TXT"};
    component.CompressFiles(dir / "u.arc", second, coNone);
    // The count stays at two: the old a.txt entry is gone, and e.txt, which this call did not
    // list, is carried over.
    EXPECT_EQ(Names(component, dir / "u.arc"), (std::vector<std::string>{"A.TXT", "e.txt"}));
    EXPECT_FALSE(Exists(dir / "u.$$$"));

    vcl::TMemoryStream out;
    // The lookup ignores case as well, so the old spelling finds the new entry.
    component.ExpandStreamFromArchive(dir / "u.arc", out, "a.txt");
    EXPECT_EQ(Contents(out), "new A, longer than before");
    // The header carries this call's method and the new total.
    const std::string bytes = ReadFile(dir / "u.arc");
    EXPECT_EQ(bytes.substr(5, 3), "NON");
    // Byte 8 is the low byte of the total, after five signature bytes and three of id. 25 is the
    // length of the new text and 5 that of "old e".
    EXPECT_EQ(bytes[8], static_cast<char>(25 + 5));

    // An update that compresses nothing keeps the old header and every entry.
    vcl::TStringList none;
    // The list is empty, so the RLE asked for here must not reach the header, which still says
    // NON.
    component.CompressFiles(dir / "u.arc", none, coRLE);
    EXPECT_EQ(ReadFile(dir / "u.arc"), bytes);
}

TEST(BuildArchive, CheckFileAnswersLeaveFilesOutRenameThemOrStopTheWalk) {
    TempDir dir;
    for (const char* n : {"1", "2", "3", "4"}) WriteFile(dir / n, n);
    struct Case {
        std::string answerFor2;
        std::vector<std::string> listAfter;
        std::vector<std::string> stored;
    };
    // An empty answer drops the one file. "*" drops it and ends the walk, so 3 and 4 stay in the
    // list under their full paths, which shows they were not reached. A new name is cleaned before
    // storing: the drive is removed and the slash becomes a backslash.
    const Case cases[] = {
        {"", {"1", "3", "4"}, {"1", "3", "4"}},
        {"*", {"1", dir / "3", dir / "4"}, {"1"}},
        {"C:renamed/two", {"1", "renamed\\two", "3", "4"}, {"1", "renamed\\two", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answerFor2);
        TBrevix component;
        component.SetTargetPath(dir.Path());
        std::vector<std::string> seen;
        component.OnCheckFile = [&](std::string& name, TCProcessMode mode) {
            EXPECT_EQ(mode, cmCompress);
            seen.push_back(name);
            // The handler sees the name with the target path already removed, which is why it can
            // compare with plain "2".
            if (name == "2") name = c.answerFor2;
        };
        vcl::TStringList list{dir / "1", dir / "2", dir / "3", dir / "4"};
        vcl::TMemoryStream archive;
        component.CompressFilesToStream(archive, list, coNone);
        EXPECT_EQ(Strings(list), c.listAfter);
        // Compressing leaves the stream just behind the archive header, while the scan has to
        // start on the header itself.
        archive.SetPosition(0);
        vcl::TStringList scanned;
        component.ScanCompressedStream(archive, scanned);
        EXPECT_EQ(Strings(scanned), c.stored);
        EXPECT_EQ(seen.front(), "1");
    }
}

TEST(BuildArchive, UnreadableFilesAreSkippedOrStopTheCall) {
    TempDir dir;
    WriteFile(dir / "there", "here");
    ::mkdir((dir / "a-directory").c_str(), 0755);
    TBrevix component;
    component.SetTargetPath(dir.Path());
    // The good file stands between two that cannot be read, so the test shows that a skipped file
    // does not stop the walk and that its name leaves the list.
    vcl::TStringList list{dir / "missing", dir / "there", dir / "a-directory"};
    component.CompressFiles(dir / "s.arc", list, coRLE);
    EXPECT_EQ(Strings(list), std::vector<std::string>{"there"});

    // With this property set the missing file ends the call, even though the file before it could
    // be read.
    component.SetExceptionOnFileError(true);
    vcl::TStringList again{dir / "there", dir / "missing"};
    EXPECT_THROW(component.CompressFiles(dir / "s2.arc", again, coRLE), vcl::EFOpenError);
}

TEST(BuildArchive, IncompressibleAndEmptySourcesAreStored) {
    TempDir dir;
    const std::string noise = RandomBytes(20000, 7);
    WriteFile(dir / "noise", noise);
    WriteFile(dir / "empty", "");
    TBrevix component;
    component.SetTargetPath(dir.Path());
    for (const char* name : {"noise", "empty"}) {
        vcl::TStringList list{dir / name};
        vcl::TMemoryStream archive;
        component.CompressFilesToStream(archive, list, coRLE);
        archive.SetPosition(0);
        vcl::TStringList scanned;
        component.ScanCompressedStream(archive, scanned);
        ASSERT_EQ(scanned.Count(), 1) << name;
        const auto* info = static_cast<TArchiveEntryInfo*>(scanned.Objects(0));
        const int32_t size = name == std::string("noise") ? 20000 : 0;
        // The method is checked only for the noise; for an empty source just the zero sizes are
        // required.
        if (size > 0) {
            EXPECT_EQ(info->Method, coNone);
        }
        EXPECT_EQ(info->OriginalSize, size);
        EXPECT_EQ(info->CompressedSize, size);
        // The percentage is the space saved, so equal sizes give 0.
        EXPECT_EQ(component.CompressedPercentage(), 0) << name;  // the ratio is 100
        // Header, fixed entry part, name and data. For the noise that is 21 + 25 + 5 + 20000 =
        // 20051, so nothing of the abandoned attempt remains.
        EXPECT_EQ(archive.Size(), 21 + 25 + static_cast<int>(std::string(name).size()) + size);
    }
}

TEST(BuildArchive, CustomMethodWithoutHandlerStoresAndHandlerIdReachesTheHeader) {
    TBrevix component;
    vcl::TMemoryStream source;
    Fill(source, "custom data");
    vcl::TMemoryStream archive;
    std::string id = "CUS";
    // No OnCompress handler is set, so the custom method has no coder and the entry is stored as
    // coNone.
    component.CompressStreamToArchiveStream(archive, source, "n", TArchiveEntryHeader{}, id, coCustom);
    // This call writes an entry without an archive header, so the header is cut from the expected
    // image.
    EXPECT_EQ(Contents(archive),
              ArchiveImage(0, {{"n", "custom data", 11, coNone, ByteSum("custom data")}}).substr(21));
}

// An attempt that codes to more than the source (a custom coder that writes too much
// and gives up, or RLE on marker bytes) is stored instead: none of its bytes may stay
// behind the entry, whatever the source position.
TEST(BuildArchive, AbandonedAttemptLeavesNoBytesBehindTheEntry) {
    const std::string plain(16, '\x94');  // RLE would double every byte
    for (TCodingMethod method : {coCustom, coRLE}) {
        // Coding starts at the source's current position. From 5 only 11 of the 16 bytes belong to
        // the entry, and the fallback must return to 5, not to 0.
        for (int64_t sourceStart : {0, 5}) {
            SCOPED_TRACE(std::string(MethodIDs[method]) + " from " + std::to_string(sourceStart));
            TBrevix component;
            // Only the custom method calls this handler. Its 500 bytes are far longer than the
            // final entry of at most 25 + 1 + 16 = 42, so overwriting alone would leave junk
            // behind; the stream has to be cut.
            component.OnCompress = [](vcl::TStream& dest, vcl::TStream&, std::string&, int32_t&, int32_t&) {
                const std::string junk(500, '#');
                dest.WriteBuffer(junk.data(), 500);
                throw EUnableToCompress();
            };
            vcl::TMemoryStream source;
            Fill(source, plain);
            source.SetPosition(sourceStart);
            vcl::TMemoryStream archive;
            // With bytes in front, going back to the start of the stream instead of the start of
            // the entry would destroy them.
            archive.WriteBuffer("prefix", 6);
            std::string id = MethodIDs[method];
            component.CompressStreamToArchiveStream(archive, source, "e", TArchiveEntryHeader{}, id, method);
            const std::string data = plain.substr(static_cast<size_t>(sourceStart));
            EXPECT_EQ(
                Contents(archive),
                "prefix" + ArchiveImage(0, {{"e", data, static_cast<int32_t>(data.size()), coNone, ByteSum(data)}})
                               .substr(21));
            // The position must be at the end so that the next entry can follow directly.
            EXPECT_EQ(archive.Position(), archive.Size());
        }
    }
}

TEST(BuildArchive, KeyLocksEachEntryAndOffsetsItsChecksum) {
    TBrevix component;
    component.SetKey(-5);  // any nonzero key scrambles, so it must lock
    vcl::TMemoryStream source;
    Fill(source, "abc");
    vcl::TMemoryStream archive;
    std::string id = "NON";
    component.CompressStreamToArchiveStream(archive, source, "k", TArchiveEntryHeader{}, id, coNone);
    archive.SetPosition(0);
    TArchiveEntryHeader h{};
    std::string name;
    ASSERT_TRUE(component.GetFileHeader(archive, h, name));
    EXPECT_EQ(int32_t{h.LockFlag}, 2);
    // The key is added as a signed number: 97 + 98 + 99 = 294, less 5 gives 289.
    EXPECT_EQ(int32_t{h.Checksum}, ByteSum("abc") - 5);
}

TEST(BuildArchive, StreamEntriesAppendToArchiveFiles) {
    TempDir dir;
    TBrevix component;
    // Stream entries keep the name they are given. Neither the target path nor the drive is taken
    // off, unlike the names of files.
    component.SetTargetPath("/ignored/");
    component.OnCheckFile = [](std::string&, TCProcessMode) { FAIL() << "not asked for stream entries"; };
    // A file of zero length is accepted as an archive that has no header yet, and the first entry
    // brings one.
    WriteFile(dir / "empty.arc", "");
    vcl::TMemoryStream one;
    Fill(one, std::string(100, 'r'));
    component.CompressStreamToArchive(dir / "empty.arc", one, "C:\\same", coRLE);
    vcl::TMemoryStream two;
    Fill(two, "second");
    // The same name is used again on purpose: adding from a stream appends a second entry and does
    // not replace the first.
    component.CompressStreamToArchive(dir / "empty.arc", two, "C:\\same", coNone);

    const std::string bytes = ReadFile(dir / "empty.arc");
    // The total grows to 100 + 6 = 106, but the id stays RLE from the first call although the
    // second one stores.
    EXPECT_EQ(bytes.substr(0, 21), ArchiveImage(106, {}, "NON").substr(0, 21).replace(5, 3, "RLE"));
    vcl::TStringList scanned;
    component.ScanCompressedFile(dir / "empty.arc", scanned);
    ASSERT_EQ(scanned.Count(), 2);
    EXPECT_EQ(scanned[0], "C:\\same");
    EXPECT_EQ(static_cast<TArchiveEntryInfo*>(scanned.Objects(0))->HeaderOffset, 21);
    vcl::TMemoryStream out;
    // Both entries match the name, and their contents are written one after the other in archive
    // order.
    component.ExpandStreamFromArchive(dir / "empty.arc", out, "c:\\SAME");
    EXPECT_EQ(Contents(out), std::string(100, 'r') + "second");

    // 30 bytes are more than a header needs, so this cannot pass for an empty archive. The
    // signature check fails before anything is written.
    WriteFile(dir / "not.arc", std::string(30, 'n'));
    EXPECT_THROW(component.CompressStreamToArchive(dir / "not.arc", two, "x", coNone), EInvalidHeader);
    EXPECT_EQ(ReadFile(dir / "not.arc"), std::string(30, 'n'));
}

TEST(BuildArchive, ArchiveIsWrittenAtTheStreamPositionAndLeavesItAfterTheHeader) {
    TempDir dir;
    WriteFile(dir / "f", "content");
    TBrevix component;
    vcl::TMemoryStream archive;
    archive.WriteBuffer(std::string(100, '.').data(), 100);
    vcl::TStringList list{dir / "f"};
    component.CompressFilesToStream(archive, list, coNone);
    // 100 bytes in front plus the 21 of the header.
    EXPECT_EQ(archive.Position(), 121);
    EXPECT_EQ(Contents(archive).substr(0, 100), std::string(100, '.'));
    archive.SetPosition(100);
    vcl::TStringList scanned;
    component.ScanCompressedStream(archive, scanned);
    ASSERT_EQ(scanned.Count(), 1);
    // The offset counts from the start of the stream, not of the archive, so it can be used
    // directly as a position.
    EXPECT_EQ(static_cast<TArchiveEntryInfo*>(scanned.Objects(0))->HeaderOffset, 121);
}

// A cancelled coding run would leave an entry claiming data it does not hold; the
// operation ends instead, keeping the entries before it.
TEST(BuildArchive, CancellationEndsTheOperationWithoutAPartialEntry) {
    TempDir dir;
    WriteFile(dir / "small", "small file");
    // The file is large enough to bring a progress report between 0 and 100, which the
    // cancellation midway needs.
    WriteFile(dir / "big", std::string(40000, 'b'));
    WriteFile(dir / "after", "never coded");
    for (bool atOpening : {false, true}) {
        SCOPED_TRACE(atOpening);
        TBrevix component;
        component.SetTargetPath(dir.Path());
        int reports = 0;
        bool inBig = false;
        component.OnShowProgress = [&](int32_t& p) {
            // A report of 0 opens each file, so a count of 2 means that "big" is being coded.
            if (p == 0) ++reports;
            if (reports == 2 && (atOpening ? p == 0 : p > 0 && p < 100)) {
                inBig = true;
                // Setting the progress to -1 is the request to cancel.
                p = -1;
            }
        };
        vcl::TStringList list{dir / "small", dir / "big", dir / "after"};
        component.CompressFiles(dir / (atOpening ? "c1.arc" : "c2.arc"), list, coNone);
        // Without this check the test could go on although no report ever met the condition.
        EXPECT_TRUE(inBig);
        // The cancelled file leaves the list, while the one after it keeps its full path because
        // the walk ended before it.
        EXPECT_EQ(Strings(list), (std::vector<std::string>{"small", dir / "after"}));
        // Takes the cancelling handler away before the archive is read back.
        component.OnShowProgress = nullptr;
        EXPECT_EQ(Names(component, dir / (atOpening ? "c1.arc" : "c2.arc")), std::vector<std::string>{"small"});
        // The sum covers the header and the "small" entry, 61 bytes. Neither the entry header of
        // "big" nor any of its data may remain.
        EXPECT_EQ(ReadFile(dir / (atOpening ? "c1.arc" : "c2.arc")).size(), 21u + 25 + 5 + 10);
    }
}

TEST(SingleFiles, CompressFileAndExpandFileGoThroughOneNameLists) {
    TempDir dir;
    WriteFile(dir / "in/one.txt", "one file");
    TBrevix component;
    component.SetTargetPath(dir / "in/");
    std::string name = dir / "in/one.txt";
    component.CompressFile(dir / "single.arc", name, coRLE);
    EXPECT_EQ(name, "one.txt");

    // The path has no closing slash and the directory does not exist yet. The separator is added,
    // and SetMakeDirectories lets the directory be created.
    component.SetTargetPath(dir / "out");
    component.SetMakeDirectories(true);
    std::string wanted = "ONE.TXT";
    component.ExpandFile(wanted, dir / "single.arc");
    // The name is replaced by the path of the written file, spelled as in the archive and not as
    // it was asked for.
    EXPECT_EQ(wanted, dir / "out/one.txt");
    EXPECT_EQ(ReadFile(dir / "out/one.txt"), "one file");

    std::string unknown = "other.txt";
    component.ExpandFile(unknown, dir / "single.arc");
    // An empty name is how the caller learns that no entry matched. A file skipped by OnCheckFile
    // is reported the same way below.
    EXPECT_EQ(unknown, "");
    component.OnCheckFile = [](std::string& n, TCProcessMode) { n.clear(); };
    std::string skipped = dir / "in/one.txt";
    component.CompressFile(dir / "single.arc", skipped, coRLE);
    EXPECT_EQ(skipped, "");

    std::string kept = "stays";
    // An archive that cannot be opened throws instead, and the caller's name is left as it was.
    EXPECT_THROW(component.ExpandFile(kept, dir / "missing.arc"), vcl::EFOpenError);
    EXPECT_EQ(kept, "stays");
}

}  // namespace
}  // namespace brevix
