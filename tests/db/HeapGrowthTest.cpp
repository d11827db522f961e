// How much memory a small stored value that expands to a great deal can make the SQL
// functions and `brevix db` hold. The heap is counted, not capped: in this process by the
// operator new below, in the tool by a counting library preloaded into it.
#include <gtest/gtest.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "CompressedDb.h"

namespace {

std::atomic<long long> heldBytes{0};
std::atomic<long long> peakBytes{0};

void Took(void* block) {
    const long long now = heldBytes += static_cast<long long>(malloc_usable_size(block));
    long long seen = peakBytes.load();
    while (now > seen && !peakBytes.compare_exchange_weak(seen, now)) {
    }
}

void* Allocate(std::size_t size) {
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    Took(block);
    return block;
}

void Release(void* block) noexcept {
    if (block == nullptr) return;
    heldBytes -= static_cast<long long>(malloc_usable_size(block));
    std::free(block);
}

}  // namespace

// Every allocation of this test program through operator new is counted.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

using namespace brevix;
using namespace db_test;

namespace {

constexpr long long kMiB = 1 << 20;

// The heap growth of `body` in this process, in bytes.
template <typename Body>
long long Growth(Body body) {
    const long long before = heldBytes.load();
    peakBytes = before;
    body();
    return peakBytes.load() - before;
}

// 64 MiB of zeros as LH5 stores them: a few kilobytes.
const std::string& Bomb() {
    static const std::string bomb = Compressed(std::string(64 * kMiB, '\0'), coLZH5);
    return bomb;
}

// The same coded bytes under a header that declares the most a header can.
std::string Forged() {
    std::string forged = Bomb();
    const int32_t size = INT32_MAX;
    std::memcpy(&forged[8], &size, sizeof size);
    return forged;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// An SQLite file whose table t holds the bomb and table f the forged value, each in row 1.
class HeapGrowth : public ::testing::Test {
protected:
    void SetUp() override {
        RawExec(File(), "CREATE TABLE t (v BLOB); CREATE TABLE f (v BLOB);");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        for (const auto& [table, value] : {std::pair<const char*, std::string>{"t", Bomb()}, {"f", Forged()}}) {
            sqlite3_stmt* stmt = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("INSERT INTO ") + table + " VALUES (?1)").c_str(), -1, &stmt,
                                         nullptr),
                      SQLITE_OK);
            sqlite3_bind_blob64(stmt, 1, value.data(), value.size(), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
    }
    std::string File() const { return dir.Path() + "bomb.db"; }

    // Runs the tool with the counting library preloaded; the most it held, in bytes.
    long long ToolPeak(const std::string& args, ToolRun& run) {
        const std::string report = dir.Path() + "heap";
        std::remove(report.c_str());
        run = RunToolErr(args, 0,
                         "LD_PRELOAD=" + Quoted(BREVIX_HEAP_COUNTER) + " BREVIX_HEAP_REPORT=" + Quoted(report) + " ");
        const std::string text = ReadFile(report);
        return text.empty() ? -1 : std::atoll(text.c_str());
    }

    TempDir dir;
};

}  // namespace

// The declared size is checked against the connection's length limit before anything is
// expanded; a value within the limit still expands.
TEST_F(HeapGrowth, SqlFunctionRefusesByDeclaredSizeBeforeExpanding) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_enable_load_extension(db, 1);
    ASSERT_EQ(sqlite3_load_extension(db, BREVIX_SQLITE_EXTENSION, nullptr, nullptr), SQLITE_OK);
    const auto expand = [&](const std::string& stored, std::string& error) {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT length(brevix_expand(?1))", -1, &stmt, nullptr), SQLITE_OK);
        sqlite3_bind_blob64(stmt, 1, stored.data(), stored.size(), SQLITE_STATIC);
        long long length = -1;
        if (sqlite3_step(stmt) == SQLITE_ROW) length = sqlite3_column_int64(stmt, 0);
        else error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return length;
    };
    const std::string forged = Forged();
    std::string error;
    // SQLite's own limit (1,000,000,000 bytes) against a header that declares 2 GiB - 1.
    EXPECT_LT(Growth([&] { EXPECT_EQ(expand(forged, error), -1); }), kMiB);
    EXPECT_EQ(error,
              "brevix_expand: the value declares 2147483647 bytes, more than the connection's length limit of "
              "1000000000");
    // A limit the application set lower.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(16 * kMiB));
    EXPECT_LT(Growth([&] { EXPECT_EQ(expand(Bomb(), error), -1); }), kMiB);
    EXPECT_NE(error.find("declares 67108864 bytes"), std::string::npos) << error;
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(64 * kMiB));
    EXPECT_EQ(expand(Bomb(), error), 64 * kMiB);
    sqlite3_close(db);
}

// db get streams the value out, db list expands into a sink that keeps nothing, and the
// rewrites and the copy refuse by size, naming the place, before expanding or copying.
TEST_F(HeapGrowth, DbCommandsHoldLittleWhateverAValueDeclares) {
#ifdef BREVIX_SANITIZED
    GTEST_SKIP() << "the counting library cannot be preloaded before the sanitizer's runtime";
#endif
    const std::string db = Quoted(File());
    ToolRun run;
    const long long get = ToolPeak("db get -f " + db + " t v 1 -o " + Quoted(dir.Path() + "plain"), run);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_GT(get, 0);
    EXPECT_LT(get, 16 * kMiB);
    struct stat st {};
    ASSERT_EQ(stat((dir.Path() + "plain").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 64 * kMiB);

    const long long list = ToolPeak("db list " + db, run);
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_LT(list, 16 * kMiB);
    // Sizes as the headers declare them; t's value expands, f's holds less than it declares.
    EXPECT_NE(run.Out.find(" 67108864  LH5                   0          0\n"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(" 2147483647  LH5                   0          1\n"), std::string::npos) << run.Out;
    const ToolRun quick = RunToolErr("db list --quick " + db);
    EXPECT_EQ(quick.Status, 0);
    EXPECT_NE(quick.Out.find(" 2147483647  LH5                   0          -\n"), std::string::npos) << quick.Out;

    struct Refused {
        std::string Args;
        std::string Message;
    };
    const Refused refusals[] = {
        {"db expand --max-size 16M " + db + " t v",
         "t.v row 1: the value declares 67108864 bytes, more than --max-size 16777216; nothing was changed"},
        {"db compress -m lzh --max-size 16M " + db + " t v",
         "t.v row 1: the value declares 67108864 bytes, more than --max-size 16777216; nothing was changed"},
        {"db expand " + db + " f v",
         "f.v row 1: the value declares 2147483647 bytes, more than --max-size 1073741824; nothing was changed"},
        {"db copy --max-size 1K " + db + " " + Quoted(dir.Path() + "copy.db") + " t",
         "t.v row #1: the value has " + std::to_string(Bomb().size()) + " bytes, more than --max-size 1024"},
    };
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.Args);
        const long long peak = ToolPeak(r.Args, run);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(r.Message), std::string::npos) << run.Err;
        EXPECT_LT(peak, 4 * kMiB);
    }
    EXPECT_EQ(RawValue(File(), "SELECT length(v) FROM t WHERE rowid = 1"), std::to_string(Bomb().size()));
    EXPECT_EQ(RunToolErr("db expand --max-size 1G5 " + db + " t v").Status, 2);
}
