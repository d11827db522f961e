// Memo values through the compressed memo field (LH5), through the plain memo field, and
// as zlib-compressed values in a plain blob field, in the same run on the same text:
// 5,000 values of 1 KB to 64 KB (about 160 MB). Each kind reports the bytes stored
// (stored_MB) beside the plain bytes (plain_MB). ExpandOnly is the LH5 expansion of the
// stored values alone, held in memory: the floor under reading through the field.
// WriteAtLevel writes through the compressed memo field at the reference, fast and normal
// levels, for the cost of each beside the plain column's write.
// BREVIX_BENCH_DIR names the folder for the database files (default /tmp).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "MemoCorpus.h"
#include "MemoTable.h"
#include "core/Brevix.h"
#include "vcldb/BlobField.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"

namespace {

constexpr int kValues = 5000;

using Corpus = brevix::bench::MemoCorpus;

const Corpus& TheCorpus() {
    static const Corpus corpus(kValues);
    return corpus;
}

enum Kind { kCompressed, kPlain, kZlib };
const char* const kKindNames[] = {"lh5", "plain", "zlib"};

std::string BenchFile(Kind kind) {
    const char* dir = std::getenv("BREVIX_BENCH_DIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/brevix-memo-bench-" + kKindNames[kind] + ".db";
}

void RemoveDb(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix);
}

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A zlib value: the plain size (4 bytes, little-endian), then the deflate stream.
std::string ZlibPack(const std::string& plain) {
    uLongf size = compressBound(plain.size());
    std::string packed(4 + size, '\0');
    const auto n = static_cast<uint32_t>(plain.size());
    std::memcpy(packed.data(), &n, 4);
    if (compress2(reinterpret_cast<Bytef*>(packed.data() + 4), &size, reinterpret_cast<const Bytef*>(plain.data()),
                  plain.size(), Z_DEFAULT_COMPRESSION) != Z_OK)
        Fail("zlib compress");
    packed.resize(4 + size);
    return packed;
}

std::string ZlibUnpack(const std::string& packed) {
    uint32_t n = 0;
    std::memcpy(&n, packed.data(), 4);
    std::string plain(n, '\0');
    uLongf size = n;
    if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &size, reinterpret_cast<const Bytef*>(packed.data() + 4),
                   packed.size() - 4) != Z_OK ||
        size != n)
        Fail("zlib uncompress");
    return plain;
}

// A connection and table on the kind's file, with the kind's field on column v.
struct Table : brevix::bench::MemoTable<vcl::TSQLiteConnection, vcl::TSQLiteTable> {
    explicit Table(Kind kind)
        : MemoTable([kind](vcl::TSQLiteConnection& c) { c.SetDatabaseName(BenchFile(kind)); }, "t",
                    kind == kCompressed) {}
};

void Create(Kind kind) {
    const std::string path = BenchFile(kind);
    RemoveDb(path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const char* sql = kind == kZlib ? "CREATE TABLE t (id INTEGER PRIMARY KEY, v BLOB)"
                                    : "CREATE TABLE t (id INTEGER PRIMARY KEY, v MEMO)";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) Fail("create table");
    sqlite3_close(db);
}

// The compressed memo field codes at `level`, through its CompressSource.
void WriteAll(Kind kind, brevix::TCompressionLevel level = brevix::clReference) {
    const Corpus& c = TheCorpus();
    Table table(kind);
    table.Brevix.SetCompressionLevel(level);
    table.Write(kValues, [&](int i) { return kind == kZlib ? ZlibPack(c.Value(i)) : c.Value(i); });
}

double StoredMB(Kind kind) {
    sqlite3* db = nullptr;
    sqlite3_open(BenchFile(kind).c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT sum(length(v)) FROM t", -1, &stmt, nullptr);
    double total = 0;
    if (sqlite3_step(stmt) == SQLITE_ROW) total = static_cast<double>(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return total / 1e6;
}

// Each kind's file, written once for the read benchmarks.
void EnsureWritten(Kind kind) {
    static bool written[3] = {false, false, false};
    if (written[kind]) return;
    Create(kind);
    WriteAll(kind);
    written[kind] = true;
}

void Report(benchmark::State& state, Kind kind) {
    state.SetBytesProcessed(state.iterations() * TheCorpus().Total);
    state.counters["plain_MB"] = static_cast<double>(TheCorpus().Total) / 1e6;
    state.counters["stored_MB"] = StoredMB(kind);
}

void BM_Write(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Create(kind);
        state.ResumeTiming();
        WriteAll(kind);
    }
    Report(state, kind);
}

// The compressed memo's write at each level, to set beside BM_Write of the plain column.
void BM_WriteAtLevel(benchmark::State& state) {
    const auto level = static_cast<brevix::TCompressionLevel>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Create(kCompressed);
        state.ResumeTiming();
        WriteAll(kCompressed, level);
    }
    Report(state, kCompressed);
    state.SetLabel(brevix::kLevels[level].TypedName);
}

void BM_Read(benchmark::State& state) {
    const auto kind = static_cast<Kind>(state.range(0));
    EnsureWritten(kind);
    Table table(kind);  // blobs are cached with the records: reading costs no disk access
    for (auto _ : state) {
        int64_t total = 0;
        for (table.Data.First(); !table.Data.Eof(); table.Data.Next()) {
            const std::string value = kind == kZlib ? ZlibUnpack(table.Field->AsString()) : table.Field->AsString();
            total += static_cast<int64_t>(value.size()) + value.back();
        }
        benchmark::DoNotOptimize(total);
    }
    Report(state, kind);
}

void BM_ExpandOnly(benchmark::State& state) {
    EnsureWritten(kCompressed);
    std::vector<std::string> stored;
    {
        sqlite3* db = nullptr;
        sqlite3_open(BenchFile(kCompressed).c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT v FROM t ORDER BY id", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            stored.emplace_back(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                                static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    brevix::TBrevix brevix(nullptr);
    for (auto _ : state) {
        int64_t total = 0;
        for (const std::string& bytes : stored) {
            vcl::TMemoryStream source, dest;
            source.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
            source.SetPosition(0);
            brevix.Expand(dest, source);
            total += dest.Size();
        }
        benchmark::DoNotOptimize(total);
    }
    Report(state, kCompressed);
}

}  // namespace

BENCHMARK(BM_Write)
    ->DenseRange(kCompressed, kZlib)
    ->ArgName("lh5_plain_zlib")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_WriteAtLevel)
    ->Arg(brevix::clReference)
    ->Arg(brevix::clFast)
    ->Arg(brevix::clNormal)
    ->ArgName("level")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_Read)
    ->DenseRange(kCompressed, kZlib)
    ->ArgName("lh5_plain_zlib")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ExpandOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
