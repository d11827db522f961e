// Blob throughput through datasets and TBlobStream against the raw SQLite C calls, on
// the same kind of file in the same run: 2,000 values of 1 KB to 256 KB (about 110 MB).
// BREVIX_BENCH_DIR names the folder for the database files (default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "vcldb/BlobField.h"
#include "vcldb/BlobStream.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"

namespace {

constexpr int kValues = 2000;

// Sizes cycle through 1, 2, 4, ... 256 KB; the bytes are random (nothing to gain from
// page-level tricks).
struct Corpus {
    std::vector<size_t> Sizes;
    // Must be as long as the largest size, 256 KB, as must the buffers of the read benchmarks.
    std::string Bytes;  // every value is a slice from the start of this
    int64_t Total = 0;
    Corpus() {
        // The fixed seed gives the same bytes in every run, so results can be compared.
        std::mt19937_64 rng(15);
        Bytes.resize(256 * 1024);
        for (char& c : Bytes) c = static_cast<char>(rng());
        for (int i = 0; i < kValues; ++i) {
            // The shift runs from 0 to 8: value 0 has 1024 bytes, value 8 has 262,144, and value 9
            // starts again at 1024. The 2,000 values make 222 full cycles of 511 KB plus 1 KB and
            // 2 KB, so Total is 116,167,680 bytes.
            Sizes.push_back(size_t{1024} << (i % 9));
            Total += static_cast<int64_t>(Sizes.back());
        }
    }
};

const Corpus& TheCorpus() {
    static const Corpus corpus;
    return corpus;
}

std::string BenchFile(const std::string& name) {
    const char* dir = std::getenv("BREVIX_BENCH_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/brevix-blob-bench-" + name + ".db";
}

void RemoveDb(const std::string& path) {
    // The side files go with the database, so that no journal of an earlier run is left beside a
    // new file. A file that does not exist is no error here.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix);
}

// Ends the program on an unexpected result code, so a failed call cannot pass as a fast one. An
// INSERT that succeeds steps to SQLITE_DONE, not SQLITE_OK, hence the expected parameter.
void Check(int rc, sqlite3* db, int expected = SQLITE_OK) {
    if (rc != expected) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

sqlite3* OpenRaw(const std::string& path) {
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db), db);
    // WAL mode is stored in the database file, so a file made by CreateEmpty is still in it when
    // the dataset connection opens it.
    Check(sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr), db);
    return db;
}

void WriteRaw(const std::string& path) {
    const Corpus& c = TheCorpus();
    sqlite3* db = OpenRaw(path);
    // BEGIN puts all the inserts into one transaction; otherwise each would commit by itself and
    // the commits would weigh on the timing.
    Check(sqlite3_exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB); BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* stmt = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO t (data) VALUES (?1)", -1, &stmt, nullptr), db);
    for (size_t size : c.Sizes) {
        // SQLITE_STATIC spares SQLite a copy of the value, which is allowed because the corpus
        // bytes outlive the statement.
        sqlite3_bind_blob64(stmt, 1, c.Bytes.data(), size, SQLITE_STATIC);
        Check(sqlite3_step(stmt), db, SQLITE_DONE);
        sqlite3_reset(stmt);
    }
    // The statement must be finalized before the close, since sqlite3_close refuses a connection
    // that still has statements.
    sqlite3_finalize(stmt);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

void CreateEmpty(const std::string& path) {
    sqlite3* db = OpenRaw(path);
    Check(sqlite3_exec(db, "CREATE TABLE t (id INTEGER PRIMARY KEY, data BLOB)", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

void BM_WriteRaw(benchmark::State& state) {
    const std::string path = BenchFile("write-raw");
    for (auto _ : state) {
        state.PauseTiming();
        RemoveDb(path);
        state.ResumeTiming();
        WriteRaw(path);
    }
    RemoveDb(path);
    state.SetBytesProcessed(state.iterations() * TheCorpus().Total);
}

void BM_WriteBlobStream(benchmark::State& state) {
    const Corpus& c = TheCorpus();
    const std::string path = BenchFile("write-stream");
    for (auto _ : state) {
        state.PauseTiming();
        RemoveDb(path);
        CreateEmpty(path);
        state.ResumeTiming();
        // The connection is declared before the table, so the table is destroyed first, while its
        // connection still exists. Both are built and destroyed within the timed part.
        vcl::TSQLiteConnection connection(nullptr);
        connection.SetDatabaseName(path);
        connection.Open();
        vcl::TSQLiteTable table(nullptr);
        table.SetConnection(&connection);
        table.SetTableName("t");
        table.Open();
        vcl::TField* data = table.FieldByName("data");
        // One transaction around all rows, to match the BEGIN and COMMIT of WriteRaw.
        connection.StartTransaction();
        for (size_t size : c.Sizes) {
            table.Append();
            vcl::TBlobStream stream(data, vcl::bmWrite);
            stream.WriteBuffer(c.Bytes.data(), static_cast<int64_t>(size));
            // Closed explicitly because the stream's destructor runs only at the end of the loop
            // body, after Post.
            stream.Close();
            table.Post();
        }
        connection.Commit();
    }
    RemoveDb(path);
    state.SetBytesProcessed(state.iterations() * c.Total);
}

const std::string& ReadFile() {
    // The static initializer runs once, on the first call, so both read benchmarks share one file.
    // They call this before their timed loops, which keeps the writing out of the results.
    static const std::string path = [] {
        const std::string p = BenchFile("read");
        RemoveDb(p);
        WriteRaw(p);
        return p;
    }();
    return path;
}

void BM_ReadRaw(benchmark::State& state) {
    const std::string& path = ReadFile();
    std::vector<char> buffer(256 * 1024);
    for (auto _ : state) {
        sqlite3* db = OpenRaw(path);
        sqlite3_stmt* stmt = nullptr;
        Check(sqlite3_prepare_v2(db, "SELECT data FROM t", -1, &stmt, nullptr), db);
        int64_t total = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const void* p = sqlite3_column_blob(stmt, 0);
            const int n = sqlite3_column_bytes(stmt, 0);
            // The copy has to come before the next step, because SQLite's blob pointer is valid
            // only until then.
            std::memcpy(buffer.data(), p, static_cast<size_t>(n));
            // Adding the last copied byte makes the total depend on the data, and DoNotOptimize
            // then keeps the work from being removed. The index needs a value of at least one
            // byte; the smallest here has 1024.
            total += n + buffer[static_cast<size_t>(n) - 1];
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * TheCorpus().Total);
}

void BM_ReadBlobStream(benchmark::State& state) {
    const std::string& path = ReadFile();
    // The benchmark's argument selects the mode: Arg(1) reads with SetCacheBlobs(true), Arg(0)
    // with false.
    const bool cacheBlobs = state.range(0) != 0;
    std::vector<char> buffer(256 * 1024);
    for (auto _ : state) {
        // Opening is repeated in each timed iteration, as in BM_ReadRaw, so both include its cost.
        vcl::TSQLiteConnection connection(nullptr);
        connection.SetDatabaseName(path);
        connection.Open();
        vcl::TSQLiteTable table(nullptr);
        table.SetConnection(&connection);
        table.SetTableName("t");
        table.SetCacheBlobs(cacheBlobs);
        table.Open();
        vcl::TField* data = table.FieldByName("data");
        int64_t total = 0;
        for (; !table.Eof(); table.Next()) {
            vcl::TBlobStream stream(data, vcl::bmRead);
            const int64_t n = stream.Size();
            stream.ReadBuffer(buffer.data(), n);
            total += n + buffer[static_cast<size_t>(n) - 1];
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * TheCorpus().Total);
}

}  // namespace

// A fixed iteration count replaces the library's own search for one, so each write benchmark
// writes the whole corpus just three times per run.
BENCHMARK(BM_WriteRaw)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteBlobStream)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadRaw)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadBlobStream)->Arg(1)->ArgName("CacheBlobs")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadBlobStream)->Arg(0)->ArgName("CacheBlobs")->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
