// Archives that must never pass as good: walks that do not end at the header's total,
// files that are no archive, updates of damaged archives, names that differ only in case,
// files that change while they are read, and standard input beyond the size limit.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>

#include "ToolRunner.h"

using namespace cli_test;

namespace {

void SetTotal(std::string& archive, int32_t total) { std::memcpy(&archive[8], &total, 4); }

// Two stored entries: "first.txt" (50 lines) then "second.txt" (60 lines).
struct TwoEntries {
    explicit TwoEntries(const TempDir& dir) {
        WriteFile(dir / "first.txt", SampleText(50));
        WriteFile(dir / "second.txt", SampleText(60));
        const RunResult add = RunTool({"add", "-m", "none", "a.bvx", "first.txt", "second.txt"}, InDir(dir.Path()));
        if (add.Status != 0) throw std::runtime_error(add.Err);
        Image = ReadFile(dir / "a.bvx");
        SecondHeader = 21 + 25 + 9 + SampleText(50).size();
    }
    std::string Image;
    size_t SecondHeader;
};

TEST(DamagedArchive, EveryCommandReportsAWalkThatMissesTheTotal) {
    TempDir dir;
    const TwoEntries two(dir);
    const std::string& whole = two.Image;
    auto withTotal = [&](int32_t total) {
        std::string image = whole;
        SetTotal(image, total);
        return image;
    };
    const std::pair<const char*, std::string> cases[] = {
        {"cut in the first entry header", whole.substr(0, 30)},
        {"cut in the second entry header", whole.substr(0, two.SecondHeader + 10)},
        {"cut in the last data", whole.substr(0, whole.size() - 1)},
        {"total 0", withTotal(0)},
        {"total negative", withTotal(-1)},
        {"total ends after the first entry", withTotal(static_cast<int32_t>(SampleText(50).size()))},
        {"bytes behind the total", whole + "trailing junk that is no entry"},
    };
    for (const auto& [what, image] : cases) {
        SCOPED_TRACE(what);
        WriteFile(dir / "d.bvx", image);
        fs::remove_all(dir / "out");
        fs::create_directory(dir / "out");
        for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "d.bvx"},
                                                     {"list", "--json", "d.bvx"},
                                                     {"test", "d.bvx"},
                                                     {"extract", "-C", "out", "d.bvx"},
                                                     {"print", "d.bvx", "first.txt"}}) {
            SCOPED_TRACE(args[0]);
            const RunResult result = RunTool(args, InDir(dir.Path()));
            EXPECT_EQ(result.Status, 1);
            EXPECT_NE(result.Err.find("brevix: d.bvx: damaged archive: "), std::string::npos) << result.Err;
            EXPECT_NE(result.Err.find("offset"), std::string::npos) << result.Err;
            EXPECT_EQ(result.Out.find("entries OK"), std::string::npos);
        }
        // An update would lose what stands behind the damage: refused, archive untouched.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"add", "d.bvx", "first.txt"}, {"delete", "d.bvx", "first.txt"}}) {
            SCOPED_TRACE(args[0]);
            const RunResult result = RunTool(args, InDir(dir.Path()));
            EXPECT_EQ(result.Status, 1);
            EXPECT_NE(result.Err.find("damaged archive: "), std::string::npos) << result.Err;
            EXPECT_NE(result.Err.find("it is left as it was"), std::string::npos) << result.Err;
            EXPECT_EQ(ReadFile(dir / "d.bvx"), image);
            EXPECT_FALSE(fs::exists(dir / "d.$$$"));
        }
    }
    // The whole archive, and an empty file, are fine.
    WriteFile(dir / "d.bvx", whole);
    EXPECT_EQ(RunTool({"test", "d.bvx"}, InDir(dir.Path())).Status, 0);
    WriteFile(dir / "empty.bvx", "");
    const RunResult empty = RunTool({"test", "empty.bvx"}, InDir(dir.Path()));
    EXPECT_EQ(empty.Status, 0) << empty.Err;
    EXPECT_EQ(empty.Out, "0 entries OK\n");
}

// A file too short for an archive header is someone's data: no command takes it for an
// empty archive, and add never writes over it.
TEST(DamagedArchive, ShortFileIsNoArchive) {
    TempDir dir;
    const std::string text = "twenty bytes of text";
    ASSERT_EQ(text.size(), 20u);
    WriteFile(dir / "note.txt", text);
    WriteFile(dir / "x", "x");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"list", "note.txt"},
                                                 {"test", "note.txt"},
                                                 {"add", "note.txt", "x"},
                                                 {"delete", "note.txt", "x"},
                                                 {"extract", "note.txt"}}) {
        SCOPED_TRACE(args[0]);
        const RunResult result = RunTool(args, InDir(dir.Path()));
        EXPECT_EQ(result.Status, 1);
        EXPECT_NE(result.Err.find("brevix: note.txt: not an archive"), std::string::npos) << result.Err;
        EXPECT_EQ(ReadFile(dir / "note.txt"), text);
    }
}

TEST(DamagedArchive, NamesThatDifferOnlyInCase) {
    TempDir dir;
    RunOptions in = InDir(dir.Path());
    WriteFile(dir / "sub/C.TXT", "upper\n");
    WriteFile(dir / "sub/c.txt", "lower\n");
    const RunResult add = RunTool({"add", "a.bvx", "sub/C.TXT", "sub/c.txt"}, in);
    EXPECT_EQ(add.Status, 0);
    EXPECT_NE(add.Err.find("warning: entry names that differ only in case: sub\\C.TXT, sub\\c.txt"), std::string::npos)
        << add.Err;

    WriteFile(dir / "sub/c.txt", "lower, changed\n");
    ASSERT_EQ(RunTool({"add", "a.bvx", "sub/c.txt"}, in).Status, 0);
    EXPECT_EQ(RunTool({"print", "a.bvx", "sub/c.txt"}, in).Out, "lower, changed\n");
    EXPECT_EQ(RunTool({"print", "a.bvx", "sub/C.TXT"}, in).Out, "upper\n");

    const RunResult del = RunTool({"delete", "a.bvx", "sub/C.TXT"}, in);
    EXPECT_EQ(del.Status, 0);
    EXPECT_EQ(del.Err, "deleted sub\\C.TXT\n");
    const RunResult list = RunTool({"list", "--json", "a.bvx"}, in);
    EXPECT_NE(list.Out.find("\"sub\\\\c.txt\""), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("\"entries\": 1"), std::string::npos) << list.Out;
}

// A file that grows all the time it is read: the tool says so, and the archive holds what
// was read with sizes that match it.
TEST(DamagedArchive, FileThatChangesWhileReadIsReported) {
    TempDir dir;
    WriteFile(dir / "log.txt", SampleText(40000));
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        std::ofstream out(dir / "log.txt", std::ios::app | std::ios::binary);
        while (!stop) {
            out << "another line that keeps the file growing\n" << std::flush;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const RunResult add = RunTool({"add", "a.bvx", "log.txt"}, InDir(dir.Path()));
    stop = true;
    writer.join();
    EXPECT_EQ(add.Status, 1);
    EXPECT_NE(add.Err.find("brevix: log.txt: changed while it was read; stored the "), std::string::npos) << add.Err;
    const RunResult test = RunTool({"test", "a.bvx"}, InDir(dir.Path()));
    EXPECT_EQ(test.Status, 0) << test.Err;
}

// More than 2 GiB from a pipe is refused once the limit is passed, without gathering it
// all in memory first.
TEST(DamagedArchive, StandardInputBeyondTheLimitIsRefusedWithBoundedMemory) {
    TempDir dir;
    const std::string command = "head -c 2200000000 /dev/zero 2>/dev/null | " + std::string(BREVIX_INSTALLED_TOOL) +
                                " compress - -o " + (dir / "out.bvx").string() + " 2> " + (dir / "err").string();
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(dir / "err").find("Source too large"), std::string::npos) << ReadFile(dir / "err");
    EXPECT_FALSE(fs::exists(dir / "out.bvx"));
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 512 * 1024) << "kilobytes at the peak";
}

}  // namespace
