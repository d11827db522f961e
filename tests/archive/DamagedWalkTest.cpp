// Archives whose walk does not end where the header says, names that differ only in
// case, and files that change while they are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "ArchiveTestSupport.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;

const std::string kTwo = ArchiveImage(
    9, {{"one.txt", "first", 5, coNone, ByteSum("first")}, {"two.txt", "four", 4, coNone, ByteSum("four")}});

// Cut anywhere behind the header, or with a total the entries never add up to, an
// archive is never expanded as if it were whole: the damage is raised.
TEST(DamagedWalk, ExpansionOfAnArchiveThatEndsEarlyRaises) {
    std::vector<std::pair<std::string, std::string>> cases;
    for (size_t cut = 21; cut < kTwo.size(); ++cut)
        cases.emplace_back("cut at " + std::to_string(cut), kTwo.substr(0, cut));
    // The second entry passes the total; a negative size steps nowhere.
    std::string passing = kTwo;
    passing[9] = 7;
    cases.emplace_back("total inside the second entry", passing);
    cases.emplace_back("negative size", ArchiveImage(9, {{"one.txt", "first", 5, coNone, ByteSum("first"), -3}}));
    for (const auto& [what, image] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        WriteFile(dir / "a.arc", image);
        TBrevix component;
        component.SetTargetPath(dir / "out/");
        component.SetMakeDirectories(true);
        EXPECT_ANY_THROW(component.ExpandFiles(dir / "a.arc", nullptr));
        vcl::TMemoryStream out;
        EXPECT_ANY_THROW(component.ExpandStreamFromArchive(dir / "a.arc", out, "two.txt"));
    }
    // The whole archive expands.
    TempDir dir;
    WriteFile(dir / "a.arc", kTwo);
    TBrevix component;
    component.SetTargetPath(dir.Path());
    component.ExpandFiles(dir / "a.arc", nullptr);
    EXPECT_EQ(ReadFile(dir / "two.txt"), "four");
}

TEST(DamagedWalk, ExpansionSaysWhere) {
    TempDir dir;
    WriteFile(dir / "a.arc", kTwo.substr(0, 70));
    TBrevix component;
    component.SetTargetPath(dir.Path());
    try {
        component.ExpandFiles(dir / "a.arc", nullptr);
        FAIL() << "no exception";
    } catch (const EDamagedArchive& e) {
        EXPECT_EQ(std::string(e.what()), "Damaged archive: the archive ends inside the entry at offset 58");
    }
    EXPECT_EQ(ReadFile(dir / "one.txt"), "first");  // the whole entry before the damage stays
}

// Entries that a handler passes over count towards the total too, so the walk still
// ends at the archive's end instead of reading on behind it.
TEST(DamagedWalk, EntriesPassedOverByTheHandlerCount) {
    TempDir dir;
    WriteFile(dir / "a.arc", kTwo);
    TBrevix component;
    component.SetTargetPath(dir.Path());
    component.OnCheckFile = [](std::string& path, TCProcessMode) {
        if (path.find("one.txt") != std::string::npos) path.clear();
    };
    vcl::TStringList list{"one.txt", "two.txt"};
    component.ExpandFiles(dir / "a.arc", &list);
    EXPECT_EQ(Strings(list), std::vector<std::string>{dir / "two.txt"});
}

TEST(DamagedWalk, DamagedArchiveIsNotUpdated) {
    const std::pair<const char*, std::string> cases[] = {
        {"negative compressed size", ArchiveImage(6, {{"a", "aaa", 3, coNone, ByteSum("aaa")},
                                                      {"b", "", 0, coNone, 0, -20},
                                                      {"c", "ccc", 3, coNone, ByteSum("ccc")}})},
        {"negative name length",
         kTwo.substr(0, 21 + 25 + 7 + 5) + std::string("\xFF\xFF", 2) + kTwo.substr(21 + 25 + 7 + 5 + 2)},
        {"total never reached", ArchiveImage(1000, {{"a", "aaa", 3, coNone, ByteSum("aaa")}})},
        {"cut in the data", kTwo.substr(0, kTwo.size() - 1)},
    };
    for (const auto& [what, image] : cases) {
        SCOPED_TRACE(what);
        TempDir dir;
        WriteFile(dir / "a.arc", image);
        WriteFile(dir / "new.txt", "new");
        TBrevix component;
        component.SetTargetPath(dir.Path());
        vcl::TStringList add{dir / "new.txt"};
        EXPECT_THROW(component.CompressFiles(dir / "a.arc", add, coNone), EDamagedArchive);
        vcl::TStringList remove{"a"};
        EXPECT_THROW(component.DeleteFiles(dir / "a.arc", remove), EDamagedArchive);
        EXPECT_EQ(ReadFile(dir / "a.arc"), image);
        EXPECT_FALSE(Exists(dir / "a.$$$"));
    }
}

// Names equal but for case are different files on Linux: an exact match is the only one
// replaced, deleted or expanded; without one, every name equal ignoring case matches.
TEST(DamagedWalk, ExactCaseMatchWins) {
    TempDir dir;
    WriteFile(dir / "sub/C.TXT", "upper");
    WriteFile(dir / "sub/c.txt", "lower");
    TBrevix component;
    component.SetTargetPath(dir.Path());
    vcl::TStringList both{dir / "sub/C.TXT", dir / "sub/c.txt"};
    component.CompressFiles(dir / "a.arc", both, coNone);
    WriteFile(dir / "sub/c.txt", "lower again");
    vcl::TStringList again{dir / "sub/c.txt"};
    component.CompressFiles(dir / "a.arc", again, coNone);

    vcl::TStringList names;
    component.ScanCompressedFile(dir / "a.arc", names);
    EXPECT_EQ(Strings(names), (std::vector<std::string>{"sub\\c.txt", "sub\\C.TXT"}));
    component.FreeFileList(&names);

    vcl::TMemoryStream exact, folded;
    component.ExpandStreamFromArchive(dir / "a.arc", exact, "sub\\C.TXT");
    EXPECT_EQ(Contents(exact), "upper");
    component.ExpandStreamFromArchive(dir / "a.arc", folded, "SUB\\c.TXT");
    EXPECT_EQ(Contents(folded), "lower againupper");

    component.SetTargetPath(dir / "out/");
    component.SetMakeDirectories(true);
    vcl::TStringList pick{"sub\\c.txt"};
    component.ExpandFiles(dir / "a.arc", &pick);
    EXPECT_EQ(Strings(pick), std::vector<std::string>{dir / "out/sub/c.txt"});

    vcl::TStringList remove{"sub\\C.TXT"};
    component.DeleteFiles(dir / "a.arc", remove);
    component.ScanCompressedFile(dir / "a.arc", names);
    EXPECT_EQ(Strings(names), std::vector<std::string>{"sub\\c.txt"});
    component.FreeFileList(&names);
}

// A source that delivers fewer bytes than its size announced, as a file that shrinks
// while it is read does.
class ShrinkingStream : public vcl::TMemoryStream {
public:
    explicit ShrinkingStream(int64_t claimed) : FClaimed(claimed) {}
    int64_t Size() override { return Position() == 0 && !FReadOnce ? FClaimed : TMemoryStream::Size(); }
    int64_t Read(void* buffer, int64_t n) override {
        FReadOnce = true;
        return TMemoryStream::Read(buffer, n);
    }

private:
    int64_t FClaimed;
    bool FReadOnce = false;
};

TEST(DamagedWalk, SourceThatShrinksIsStoredAsRead) {
    for (TCodingMethod method : {coNone, coRLE, coLZH5}) {
        SCOPED_TRACE(MethodIDs[method]);
        TempDir dir;
        const std::string data = RandomBytes(300, 5) + std::string(700, 'z');
        ShrinkingStream source(5000);
        source.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        source.SetPosition(0);
        TBrevix component;
        component.CompressStreamToArchive(dir / "a.arc", source, "s", method);

        vcl::TStringList names;
        component.ScanCompressedFile(dir / "a.arc", names);
        ASSERT_EQ(names.Count(), 1);
        EXPECT_EQ(dynamic_cast<const TArchiveEntryInfo*>(names.Objects(0))->OriginalSize, 1000);
        component.FreeFileList(&names);
        vcl::TMemoryStream out;
        component.ExpandStreamFromArchive(dir / "a.arc", out, "s");
        EXPECT_EQ(Contents(out), data);
    }
}

}  // namespace
}  // namespace brevix
