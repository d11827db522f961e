// add -j N: entries coded on N threads and written in order. The archive, the messages
// and the exit status are those of one thread, whatever the files are and whatever
// becomes of them, and nothing is left behind.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <set>
#include <thread>

#include "ToolRunner.h"

using namespace cli_test;

namespace {

std::string RandomData(size_t n, uint32_t seed) {
    std::string data(n, '\0');
    for (char& c : data) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return data;
}

// Appended: g++ 12 warns falsely on "d" + std::to_string(...).
std::string Numbered(const char* stem, int n) {
    std::string name = stem;
    name += std::to_string(n);
    return name;
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Many small files in three directories, empty ones among them, a file that no method
// shrinks and whose entry is larger than what waits in memory (1 MiB), and one file that
// cannot be opened while `held` is open (it is locked against readers).
struct Tree {
    explicit Tree(const fs::path& root) {
        for (int i = 0; i < 40; ++i)
            WriteFile(root / Numbered("d", i % 3) / Numbered("f", i), SampleText(static_cast<size_t>(i * 37 % 300)));
        WriteFile(root / "d1" / "empty", "");
        WriteFile(root / "noise.bin", RandomData(1300 * 1024, 5));
        WriteFile(root / "d2" / "locked", SampleText(30));
        held = open((root / "d2" / "locked").c_str(), O_RDONLY);
        EXPECT_EQ(flock(held, LOCK_EX), 0);
    }
    ~Tree() { close(held); }
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;
    int held = -1;
};

}  // namespace

TEST(Jobs, ArchiveMessagesAndStatusAreThoseOfOneThread) {
    TempDir dir;
    const Tree tree(dir / "src");
    const RunOptions in = InDir(dir.Path());
    for (const char* method : {"lh5", "none"}) {
        SCOPED_TRACE(method);
        // A new archive of the whole tree, then an update that replaces one directory's
        // entries, locked, and keeps the others.
        const auto add = [&](const std::string& jobs) {
            const std::string archive = std::string(method) + "-" + jobs + ".bvx";
            const RunResult built = RunTool({"add", "-r", "-m", method, "-j", jobs, archive, "src"}, in);
            fs::copy_file(dir / archive, dir / "update.bvx", fs::copy_options::overwrite_existing);
            // Every thread codes with the command's key and level.
            const RunResult updated =
                RunTool({"add", "-m", method, "--level", "fast", "-j", jobs, "update.bvx", "src/d1"},
                        RunOptions(in).WithKey("0x5EED"));
            const std::string result = ReadFile(dir / "update.bvx");
            fs::remove(dir / "update.bvx");
            return std::make_tuple(built, ReadFile(dir / archive), updated, result);
        };
        const auto [built, archive, updated, update] = add("1");
        ASSERT_EQ(built.Status, 1) << built.Err;
        EXPECT_NE(built.Err.find("src/d2/locked: cannot be read; left out"), std::string::npos) << built.Err;
        EXPECT_NE(built.Err.find("42 files added"), std::string::npos) << built.Err;
        EXPECT_EQ(updated.Status, 0) << updated.Err;
        for (const char* jobs : {"2", "5"}) {
            SCOPED_TRACE(jobs);
            const auto [builtN, archiveN, updatedN, updateN] = add(jobs);
            EXPECT_EQ(builtN.Status, built.Status);
            EXPECT_EQ(builtN.Err, built.Err);
            EXPECT_TRUE(archiveN == archive);
            EXPECT_EQ(updatedN.Status, updated.Status);
            EXPECT_EQ(updatedN.Err, updated.Err);
            EXPECT_TRUE(updateN == update);
        }
    }
    // Entries that waited on disk left nothing there.
    EXPECT_EQ(Names(dir.Path()), (std::set<std::string>{"src", "lh5-1.bvx", "lh5-2.bvx", "lh5-5.bvx", "none-1.bvx",
                                                        "none-2.bvx", "none-5.bvx"}));
    EXPECT_EQ(RunTool({"test", "lh5-5.bvx"}, in).Status, 0);
}

TEST(Jobs, ProgressFollowsTheEntriesInOrder) {
    TempDir dir;
    std::vector<std::string> args{"add", "-j", "3", "a.bvx"};
    for (int i = 1; i <= 6; ++i) {
        const std::string name = Numbered("part", i) + ".txt";
        WriteFile(dir / name, SampleText(static_cast<size_t>(500 + 700 * (i % 3))));
        args.push_back(name);
    }
    const RunResult run = RunTool(args, InDir(dir.Path()).ErrOnTerminal());
    ASSERT_EQ(run.Status, 0) << run.Err;
    size_t last = 0;
    for (int i = 1; i <= 6; ++i) {
        const size_t at = run.Err.find(Numbered("part", i) + ".txt [");
        ASSERT_NE(at, std::string::npos) << i << run.Err;
        EXPECT_GT(at, last) << i;
        last = at;
    }
    EXPECT_NE(run.Err.find("100%"), std::string::npos) << run.Err;
}

TEST(Jobs, AnInterruptedRunLeavesNothingBehind) {
    TempDir dir;
    // Random bytes code slowly enough to be caught while several threads work.
    for (int i = 0; i < 3; ++i)
        WriteFile(dir / Numbered("big", i), RandomData(6 << 20, 11u + static_cast<uint32_t>(i)));
    const auto before = Names(dir.Path());
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        const pid_t pid = StartTool({"add", "-j", "3", "a.bvx", "big0", "big1", "big2"}, dir.Path());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const auto writing = [&] {
            for (const std::string& name : Names(dir.Path()))
                if (name.find(".$$$") != std::string::npos) return true;
            return false;
        };
        while (!writing() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kill(pid, sig);
        EXPECT_EQ(WaitTool(pid), 128 + sig);
        EXPECT_EQ(Names(dir.Path()), before);
    }
}
