// The archive commands on real files: add, list, test, extract, print, delete; damaged and
// hostile archives.
#include <gtest/gtest.h>

#include <cstring>

#include "ToolRunner.h"
#include "core/Brevix.h"

using namespace cli_test;

namespace {

// Three files, one in a sub-directory, one read-only.
struct SourceTree {
    explicit SourceTree(const fs::path& root) {
        WriteFile(root / "notes.txt", SampleText(400));
        WriteFile(root / "sub" / "data.bin", std::string(5000, '\x07') + SampleText(50));
        WriteFile(root / "sub" / "frozen.txt", "read-only but still data\n");
        // Set after the writing, because these permissions replace the old ones and leave nobody
        // the right to write.
        fs::permissions(root / "sub" / "frozen.txt", fs::perms::owner_read | fs::perms::group_read);
    }
    const std::vector<std::string> files{"notes.txt", "sub/data.bin", "sub/frozen.txt"};
};

// An archive of stored (unencoded) entries written byte by byte, for names the tool would
// never store itself.
std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
    // The body is built first because the header in front of it carries the total of all sizes.
    // Each entry is its header, the name without a terminator, then the data.
    std::string body;
    int32_t total = 0;
    for (const auto& [name, data] : entries) {
        brevix::TArchiveEntryHeader entry{};
        entry.NameLength = static_cast<int16_t>(name.size());
        entry.OriginalSize = entry.CompressedSize = static_cast<int32_t>(data.size());
        entry.Method = brevix::coNone;
        // A plain sum of the bytes; unsigned char keeps bytes from 0x80 up from counting as
        // negative. The data "up" gives 117 + 112 = 229.
        for (unsigned char c : data) entry.Checksum += c;
        // Copies the struct as it lies in memory, so its layout has to match the file format byte
        // for byte.
        body.append(reinterpret_cast<const char*>(&entry), sizeof entry);
        body += name + data;
        // The tool checks its walk over the entries against this total, so it must be the sum of
        // all data: 35 bytes for the seven entries of evil.bvx.
        total += entry.OriginalSize;
    }
    brevix::TBrevixHeader header{};
    std::memcpy(header.Signature, brevix::kSignature, sizeof header.Signature);
    std::memcpy(header.CompressID, "NON", 3);
    header.OriginalSize = total;
    header.ArchiveType = brevix::caMulti;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + body;
}

}  // namespace

// The steps build on one another: the archive added first serves every later command, and the
// delete comes last because it takes notes.txt away.
TEST(Archive, AddListTestExtractPrintDelete) {
    TempDir dir;
    const SourceTree tree(dir / "src");
    RunOptions in = InDir(dir.Path());

    const RunResult add = RunTool({"a", "-r", "-C", "src", "docs.bvx", "."}, in);
    ASSERT_EQ(add.Status, 0) << add.Err;
    EXPECT_NE(add.Err.find("added sub\\frozen.txt"), std::string::npos) << add.Err;

    const RunResult list = RunTool({"l", "docs.bvx"}, in);
    ASSERT_EQ(list.Status, 0) << list.Err;
    for (const char* name : {"notes.txt", "sub\\data.bin", "sub\\frozen.txt"})
        EXPECT_NE(list.Out.find(name), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("3 entries"), std::string::npos) << list.Out;

    const RunResult json = RunTool({"list", "--json", "docs.bvx"}, in);
    ASSERT_EQ(json.Status, 0);
    // The four backslashes of the C++ literal are two in the output, which is how JSON writes the
    // single one in the name.
    EXPECT_NE(json.Out.find("\"name\": \"sub\\\\data.bin\""), std::string::npos) << json.Out;
    EXPECT_NE(json.Out.find("\"total\": {\"entries\": 3"), std::string::npos) << json.Out;

    const RunResult test = RunTool({"t", "docs.bvx"}, in);
    EXPECT_EQ(test.Status, 0) << test.Err;
    EXPECT_NE(test.Out.find("3 entries OK"), std::string::npos) << test.Out;

    // The directory out does not exist yet, and -p makes it too. Without -p a missing -C directory
    // is an error, as FileErrorsExitWithStatusOne shows.
    const RunResult extract = RunTool({"x", "-p", "-C", "out", "docs.bvx"}, in);
    ASSERT_EQ(extract.Status, 0) << extract.Err;
    for (const std::string& file : tree.files)
        EXPECT_EQ(ReadFile(dir / "out" / file), ReadFile(dir / "src" / file)) << file;

    // One entry by name, typed with either separator and in any case, into the current
    // directory, where -p makes the short directory "sub".
    fs::create_directories(dir / "one");
    // The archive is given by its full path, since the tool runs in one/ and not beside docs.bvx.
    const RunResult one = RunTool({"x", "-p", (dir / "docs.bvx").string(), "SUB/Data.bin"}, InDir(dir / "one"));
    ASSERT_EQ(one.Status, 0) << one.Err;
    EXPECT_TRUE(fs::exists(dir / "one" / "sub" / "data.bin"));
    EXPECT_FALSE(fs::exists(dir / "one" / "notes.txt"));

    const RunResult print = RunTool({"p", "docs.bvx", "sub/data.bin"}, in);
    ASSERT_EQ(print.Status, 0) << print.Err;
    // Compares the whole output, so print may not add a heading or a newline, and the 5000 bytes
    // of 0x07 must come out raw.
    EXPECT_EQ(print.Out, ReadFile(dir / "src" / "sub" / "data.bin"));

    const RunResult del = RunTool({"d", "docs.bvx", "notes.txt"}, in);
    ASSERT_EQ(del.Status, 0) << del.Err;
    const RunResult after = RunTool({"l", "docs.bvx"}, in);
    EXPECT_EQ(after.Out.find("notes.txt"), std::string::npos) << after.Out;
    EXPECT_NE(after.Out.find("2 entries"), std::string::npos) << after.Out;
}

TEST(Archive, MasksAndUpdates) {
    TempDir dir;
    const SourceTree tree(dir / "src");
    RunOptions in = InDir(dir.Path());
    // A mask without -r stays in its directory.
    ASSERT_EQ(RunTool({"add", "-m", "rle", "a.bvx", "src/*.txt"}, in).Status, 0);
    const RunResult flat = RunTool({"list", "a.bvx"}, in);
    // Without -C the directory typed in the mask stays part of the stored name.
    EXPECT_NE(flat.Out.find("src\\notes.txt"), std::string::npos) << flat.Out;
    EXPECT_NE(flat.Out.find("1 entry"), std::string::npos) << flat.Out;
    // Adding again replaces the entry of the same name instead of adding a second one.
    WriteFile(dir / "src" / "notes.txt", "changed notes, long enough to be coded\n");
    ASSERT_EQ(RunTool({"add", "a.bvx", "src/notes.txt"}, in).Status, 0);
    EXPECT_EQ(RunTool({"print", "a.bvx", "src/notes.txt"}, in).Out, "changed notes, long enough to be coded\n");
    EXPECT_NE(RunTool({"list", "a.bvx"}, in).Out.find("1 entry"), std::string::npos);
}

TEST(Archive, FileErrorsExitWithStatusOne) {
    TempDir dir;
    WriteFile(dir / "plain.txt", SampleText(10));
    // These are 32 bytes, more than the 21 of an archive header, so the tool gets as far as
    // checking the header and complains about that, not about the length.
    WriteFile(dir / "short.txt", "thirty bytes that are no archive");
    RunOptions in = InDir(dir.Path());
    // The one valid archive here, holding just plain.txt. The cases with other.txt need it to open
    // and then miss the name.
    ASSERT_EQ(RunTool({"add", "a.bvx", "plain.txt"}, in).Status, 0);
    struct Case {
        std::vector<std::string> args;
        // Matched as a part of the error output, so a case may leave the end of the message open,
        // as the one for missing.bvx does.
        const char* says;
    };
    const Case cases[] = {
        {{"add", "b.bvx", "nothing-here"}, "brevix: nothing-here: No such file or directory"},
        {{"list", "missing.bvx"}, "brevix: missing.bvx: "},
        {{"test", "plain.txt"}, "brevix: plain.txt: Can't recognize compressed file header"},
        {{"list", "short.txt"}, "brevix: short.txt: Can't recognize compressed file header"},
        {{"add", "short.txt", "plain.txt"}, "brevix: short.txt: Can't recognize compressed file header"},
        {{"extract", "a.bvx", "other.txt"}, "brevix: a.bvx: other.txt: not in the archive"},
        {{"print", "a.bvx", "other.txt"}, "brevix: a.bvx: other.txt: not in the archive"},
        {{"delete", "a.bvx", "other.txt"}, "brevix: a.bvx: other.txt: not in the archive"},
        {{"extract", "-C", "nowhere", "a.bvx"}, "brevix: nowhere: No such directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const RunResult result = RunTool(c.args, in);
        EXPECT_EQ(result.Status, 1);
        EXPECT_NE(result.Err.find(c.says), std::string::npos) << result.Err;
    }
    // Checked once after all cases: a failed add leaves no new archive, no temporary file and the
    // foreign file unchanged.
    EXPECT_FALSE(fs::exists(dir / "b.bvx"));
    EXPECT_FALSE(fs::exists(dir / "short.$$$"));
    EXPECT_EQ(ReadFile(dir / "short.txt"), "thirty bytes that are no archive");
}

TEST(Archive, TestNamesTheDamagedEntry) {
    TempDir dir;
    WriteFile(dir / "first.txt", SampleText(50));
    WriteFile(dir / "second.txt", SampleText(60));
    RunOptions in = InDir(dir.Path());
    // Stored uncoded, so a changed data byte in the archive is a changed byte of the text and
    // shows only in the checksum.
    ASSERT_EQ(RunTool({"add", "-m", "none", "a.bvx", "first.txt", "second.txt"}, in).Status, 0);

    brevix::TBrevix component;
    vcl::TStringList entries;
    component.ScanCompressedFile((dir / "a.bvx").string(), entries);
    ASSERT_EQ(entries.Count(), 2);
    const auto* second = dynamic_cast<const brevix::TArchiveEntryInfo*>(entries.Objects(1));
    std::string bytes = ReadFile(dir / "a.bvx");
    // Skips the 25 byte entry header, the 10 characters of "second.txt" and 10 data bytes, and so
    // hits the eleventh. Flipping the lowest bit changes that byte, and with it the byte sum, by
    // exactly one, so the damage cannot cancel out.
    bytes[static_cast<size_t>(second->HeaderOffset) + 25 + entries[1].size() + 10] ^= 0x01;
    WriteFile(dir / "a.bvx", bytes);

    const RunResult test = RunTool({"test", "a.bvx"}, in);
    EXPECT_EQ(test.Status, 1);
    EXPECT_NE(test.Out.find("ok      first.txt"), std::string::npos) << test.Out;
    EXPECT_EQ(test.Err, "brevix: a.bvx: second.txt: Bad checksum during expansion -- data may be invalid\n");
}

// Names that point outside -C DIR are never written there; control characters in names are
// shown escaped.
TEST(Archive, HostileNamesStayInsideTheTargetDirectory) {
    TempDir dir;
    WriteFile(dir / "evil.bvx", MakeArchive({{"..\\escaped.txt", "outside!"},
                                             {"\\rooted.txt", "rooted"},
                                             {"sub\\..\\..\\up.txt", "up"},
                                             {"fine.txt", "fine"},
                                             {"C:\\drive.txt", "drive"},
                                             {"d:bare.txt", "bare"},
                                             {"bell\x07\x1b[31mred.txt", "colour"}}));
    // The tool runs one level below dir, so a name that climbs out of out/ would land in work/ or
    // in dir, and both are searched below.
    RunOptions in = InDir(dir / "work");
    fs::create_directories(dir / "work" / "out");
    fs::copy_file(dir / "evil.bvx", dir / "work" / "evil.bvx");

    const RunResult extract = RunTool({"x", "-p", "-C", "out", "evil.bvx"}, in);
    // Refused names make the status 1, yet the remaining entries are still extracted.
    EXPECT_EQ(extract.Status, 1);
    EXPECT_NE(extract.Err.find("out/../escaped.txt: not extracted"), std::string::npos) << extract.Err;
    EXPECT_EQ(extract.Err.find('\x1b'), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dir / "work" / "escaped.txt"));
    EXPECT_FALSE(fs::exists(dir / "up.txt"));
    EXPECT_FALSE(fs::exists(dir / "work" / "up.txt"));
    EXPECT_FALSE(fs::exists("/rooted.txt"));
    // The leading backslash is dropped, so the name counts from out/ and not from the root of the
    // file system.
    EXPECT_EQ(ReadFile(dir / "work" / "out" / "rooted.txt"), "rooted");
    EXPECT_EQ(ReadFile(dir / "work" / "out" / "fine.txt"), "fine");
    // A drive only roots a stored name: the file lands below the target like other rooted names.
    EXPECT_EQ(ReadFile(dir / "work" / "out" / "drive.txt"), "drive");
    EXPECT_EQ(ReadFile(dir / "work" / "out" / "bare.txt"), "bare");

    const RunResult list = RunTool({"list", "evil.bvx"}, in);
    EXPECT_EQ(list.Out.find('\x1b'), std::string::npos);
    // The output holds literal text here: a backslash, an x and two hex digits for each control
    // byte. The JSON listing below uses a backslash, a u and four digits instead, the form JSON
    // knows.
    EXPECT_NE(list.Out.find("bell\\x07\\x1b[31mred.txt"), std::string::npos) << list.Out;
    const RunResult json = RunTool({"list", "--json", "evil.bvx"}, in);
    EXPECT_NE(json.Out.find("bell\\u0007\\u001b[31mred.txt"), std::string::npos) << json.Out;
}
