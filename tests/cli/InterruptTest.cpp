// Signals while the tool builds, updates or codes: an interrupted run leaves no archive
// or the old one, never a shorter one that passes as good, and SIGINT and SIGTERM take
// the temporary files away. Also: a second update of a busy archive says so.
#include <gtest/gtest.h>
#include <sys/file.h>

#include <chrono>
#include <thread>

#include "ToolRunner.h"

using namespace cli_test;

namespace {

// Files in dir whose names contain `part`.
std::vector<std::string> FilesWith(const fs::path& dir, const std::string& part) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(part) != std::string::npos) found.push_back(e.path().filename());
    return found;
}

// Starts the tool in dir, waits until a file whose name contains `marker` appears (the
// run is then under way), sends `sig`, and returns the exit status (128 + signal).
int InterruptWhenWriting(const std::vector<std::string>& args, const fs::path& dir, const std::string& marker,
                         int sig) {
    const pid_t pid = StartTool(args, dir);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FilesWith(dir, marker).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    kill(pid, sig);
    return WaitTool(pid);
}

TEST(Interrupt, SignalsDuringAddLeaveNoArchiveOrTheOldOne) {
    TempDir dir;
    // Random bytes code slowly enough to be caught in the middle.
    std::string data(24 << 20, '\0');
    uint32_t x = 12345;
    for (char& c : data) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    WriteFile(dir / "big.bin", data);
    WriteFile(dir / "small.txt", SampleText(20));
    for (int sig : {SIGINT, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig);
        // A new archive.
        fs::remove(dir / "new.bvx");
        EXPECT_EQ(InterruptWhenWriting({"add", "new.bvx", "small.txt", "big.bin"}, dir.Path(), ".$$$", sig), 128 + sig);
        EXPECT_FALSE(fs::exists(dir / "new.bvx"));
        // An update of an existing one.
        ASSERT_EQ(RunTool({"add", "old.bvx", "small.txt"}, InDir(dir.Path())).Status, 0);
        const std::string before = ReadFile(dir / "old.bvx");
        EXPECT_EQ(InterruptWhenWriting({"add", "old.bvx", "big.bin"}, dir.Path(), ".$$$", sig), 128 + sig);
        EXPECT_EQ(ReadFile(dir / "old.bvx"), before);
        if (sig != SIGKILL) {
            EXPECT_TRUE(FilesWith(dir.Path(), ".$$$").empty());
        }
        for (const std::string& f : FilesWith(dir.Path(), ".$$$")) fs::remove(dir / f);
        fs::remove(dir / "old.bvx");
    }
}

TEST(Interrupt, SignalsDuringCompressRemoveTheTemporaryOutput) {
    TempDir dir;
    std::string data(24 << 20, '\0');
    uint32_t x = 777;
    for (char& c : data) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    WriteFile(dir / "big.bin", data);
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        EXPECT_EQ(InterruptWhenWriting({"compress", "big.bin", "-o", "OUT"}, dir.Path(), "OUT.brevix-", sig),
                  128 + sig);
        EXPECT_TRUE(FilesWith(dir.Path(), "OUT").empty());
    }
}

TEST(Interrupt, SecondUpdateOfABusyArchiveSaysSo) {
    TempDir dir;
    WriteFile(dir / "a.txt", "a");
    ASSERT_EQ(RunTool({"add", "a.bvx", "a.txt"}, InDir(dir.Path())).Status, 0);
    const int held = open((dir / "a.bvx").c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const RunResult add = RunTool({"add", "a.bvx", "a.txt"}, InDir(dir.Path()));
    close(held);
    EXPECT_EQ(add.Status, 1);
    EXPECT_EQ(add.Err, "brevix: a.bvx: another update of a.bvx is running\n");
}

}  // namespace
