// Randomised fault runs of the tool: a thread swapping a directory for a link to the
// outside while `extract` writes into it, and signals sent at random points of `add`,
// `delete`, `compress` and `expand`. Seeded, so a failure repeats; a few rounds in the
// normal suite. BREVIX_FAULT_ROUNDS sets the rounds for longer runs, BREVIX_FAULT_SEED
// the seed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "ToolRunner.h"

using namespace cli_test;

namespace {

int Rounds(int normal) {
    const char* value = std::getenv("BREVIX_FAULT_ROUNDS");
    return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : normal;
}

uint32_t Seed() {
    const char* value = std::getenv("BREVIX_FAULT_SEED");
    return value != nullptr ? static_cast<uint32_t>(std::strtoul(value, nullptr, 10)) : 20261215u;
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

std::string RandomData(size_t n, uint32_t seed) {
    std::string data(n, '\0');
    for (char& c : data) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
    return data;
}

// Entries go to out/sub while a thread keeps putting a link to outside/ in its place,
// with random pauses. A file in out/sub that is a hard link to outside/hard is an entry's
// name too. Whatever the timing, outside/ keeps exactly what it had.
TEST(FaultHarness, LinksSwappedDuringExtractLeadNowhere) {
    const uint32_t seed = Seed();
    SCOPED_TRACE("BREVIX_FAULT_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    TempDir dir;
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i) WriteFile(dir / ("src/sub/f" + std::to_string(i)), "entry " + std::to_string(i));
    ASSERT_EQ(RunTool({"add", "-q", "-r", "-m", "none", "-C", "src", "a.bvx", "."}, InDir(dir.Path())).Status, 0);
    const std::string sub = dir / "out/sub", parked = dir / "out/parked", outside = dir / "outside";

    for (int round = 0, rounds = Rounds(3); round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all(dir / "out");
        fs::remove_all(outside);
        fs::create_directories(sub);
        WriteFile(outside + "/hard", "must stay");
        ASSERT_EQ(::link((outside + "/hard").c_str(), (sub + "/f7").c_str()), 0);

        const uint32_t threadSeed = random();
        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            std::mt19937 pauses(threadSeed);
            while (!stop) {
                if (::rename(sub.c_str(), parked.c_str()) == 0) {
                    ::symlink(outside.c_str(), sub.c_str());
                    std::this_thread::sleep_for(std::chrono::microseconds(pauses() % 200));
                    ::unlink(sub.c_str());
                    ::rename(parked.c_str(), sub.c_str());
                }
                std::this_thread::sleep_for(std::chrono::microseconds(pauses() % 200));
            }
        });
        const pid_t tool = StartTool({"extract", "-q", "-p", "-f", "-C", "out", "a.bvx"}, dir.Path());
        const int status = WaitTool(tool);
        stop = true;
        swapper.join();
        // A swap may make entries fail (status 1); nothing may land outside.
        EXPECT_TRUE(status == 0 || status == 1) << status;
        EXPECT_EQ(Names(outside), std::set<std::string>{"hard"});
        EXPECT_EQ(ReadFile(outside + "/hard"), "must stay");
    }
}

// One command that replaces `target`; `before` is its content beforehand ("" for none).
struct Operation {
    const char* Name;
    std::vector<std::string> Args;
    std::string Target;
    std::string TempMark;  // what the names of its temporary files contain
};

// Each command is first run whole, to learn the complete result and how long a run
// takes; then runs of it get SIGINT, SIGTERM or SIGKILL after a random part of that time.
// Afterwards the target is the old one (or absent) or the complete new one, and no other
// file is left, except after SIGKILL the temporary file named by the pattern.
TEST(FaultHarness, SignalsAtRandomPointsLeaveTheOldOrTheWholeNewResult) {
    const uint32_t seed = Seed();
    SCOPED_TRACE("BREVIX_FAULT_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    TempDir dir;
    WriteFile(dir / "data.bin", RandomData(1 << 20, seed));
    WriteFile(dir / "text.txt", SampleText(2000));
    const RunOptions in = InDir(dir.Path());
    ASSERT_EQ(RunTool({"add", "-q", "old.bvx", "text.txt"}, in).Status, 0);
    ASSERT_EQ(RunTool({"add", "-q", "full.bvx", "text.txt", "data.bin"}, in).Status, 0);
    ASSERT_EQ(RunTool({"compress", "data.bin", "-o", "data.bvx"}, in).Status, 0);

    const std::vector<Operation> operations = {
        {"add new", {"add", "-q", "new.bvx", "text.txt", "data.bin"}, "new.bvx", ".$$$"},
        {"add update", {"add", "-q", "old.bvx", "data.bin"}, "old.bvx", ".$$$"},
        {"delete", {"delete", "full.bvx", "text.txt"}, "full.bvx", ".$$$"},
        {"compress", {"compress", "-f", "data.bin", "-o", "OUT"}, "OUT", "OUT.brevix-"},
        {"expand", {"expand", "-f", "data.bvx", "-o", "BACK"}, "BACK", "BACK.brevix-"},
    };
    const int signals[] = {SIGINT, SIGTERM, SIGKILL};
    for (const Operation& op : operations) {
        SCOPED_TRACE(op.Name);
        const fs::path target = dir / op.Target;
        const bool existed = fs::exists(target);
        const std::string before = existed ? ReadFile(target) : std::string();
        const std::set<std::string> namesBefore = Names(dir.Path());
        auto restore = [&] {
            if (existed) {
                WriteFile(target, before);
            } else {
                fs::remove(target);
            }
        };
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(WaitTool(StartTool(op.Args, dir.Path())), 0);
        const auto took =
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        const std::string after = ReadFile(target);
        restore();

        for (int round = 0, rounds = Rounds(4); round < rounds; ++round) {
            const int sig = signals[random() % 3];
            const auto delay = std::chrono::microseconds(random() % (took.count() + 1));
            SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(delay.count()) + " us");
            const pid_t tool = StartTool(op.Args, dir.Path());
            std::this_thread::sleep_for(delay);
            kill(tool, sig);
            const int status = WaitTool(tool);

            if (fs::exists(target)) {
                const std::string now = ReadFile(target);
                EXPECT_TRUE((existed && now == before) || now == after) << "a partial result, status " << status;
            } else {
                EXPECT_FALSE(existed) << "the old file is gone";
            }
            for (const std::string& name : Names(dir.Path())) {
                if (namesBefore.count(name) != 0 || name == op.Target) continue;
                const bool temporary = name.find(op.TempMark) != std::string::npos;
                EXPECT_TRUE(sig == SIGKILL && temporary) << name << " left, status " << status;
                fs::remove(dir / name);
            }
            restore();
        }
    }
}

}  // namespace
