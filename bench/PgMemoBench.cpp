// Memo values on a PostgreSQL server: through the compressed memo field (LH5) into a memo
// column, against the same text as plain bytea values through a plain blob field, in the
// same run: 1,000 values of 1 KB to 64 KB (about 33 MB). Each kind reports the bytes the
// server stores (stored_MB, before its own TOAST compression) beside the plain bytes.
// Reading fetches every value from the server again (Refresh) and reads it through the field.
//
// BREVIX_BENCH_PG holds the connection string (tests/vcldb/pg-server.sh start DIR starts a
// private server and writes one to DIR/conninfo); without a reachable server every
// benchmark is skipped with the reason.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "MemoCorpus.h"
#include "MemoTable.h"
#include "core/Brevix.h"
#include "vcldb/BlobField.h"
#include "vcldb/PgConnection.h"
#include "vcldb/PgDataSet.h"

namespace {

constexpr int kValues = 1000;

using Corpus = brevix::bench::MemoCorpus;

const Corpus& TheCorpus() {
    static const Corpus corpus(kValues);
    return corpus;
}

enum Kind { kCompressed, kPlain };
const char* const kTables[] = {"memo_lh5", "memo_bytea"};

// The server's connection string, or why there is none.
const std::string& ConnInfo(std::string& reason) {
    static std::string why;
    static const std::string conninfo = [] {
        const char* text = std::getenv("BREVIX_BENCH_PG");
        if (text == nullptr || *text == '\0') {
            why = "BREVIX_BENCH_PG names no server";
            return std::string();
        }
        try {
            vcl::TPgConnection c(nullptr);
            c.SetConnectionString(text);
            c.Open();
            c.ExecSQL(
                "DROP SCHEMA IF EXISTS brevix_bench CASCADE; CREATE SCHEMA brevix_bench;"
                "CREATE DOMAIN brevix_bench.memo AS bytea");
        } catch (const vcl::Exception& e) {
            why = e.Message();
            return std::string();
        }
        return std::string(text) + " options='-c search_path=brevix_bench'";
    }();
    reason = why;
    return conninfo;
}

bool Reachable(benchmark::State& state) {
    std::string reason;
    if (!ConnInfo(reason).empty()) return true;
    state.SkipWithError(("no PostgreSQL server: " + reason).c_str());
    return false;
}

// A connection and table of the kind, with the kind's field on column v.
struct Table : brevix::bench::MemoTable<vcl::TPgConnection, vcl::TPgTable> {
    explicit Table(Kind kind)
        : MemoTable(
              [](vcl::TPgConnection& c) {
                  std::string reason;
                  c.SetConnectionString(ConnInfo(reason));
              },
              kTables[kind], kind == kCompressed) {}
};

void Create(Kind kind) {
    std::string reason;
    vcl::TPgConnection c(nullptr);
    c.SetConnectionString(ConnInfo(reason));
    c.Open();
    const std::string table = kTables[kind];
    c.ExecSQL("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table + " (id integer PRIMARY KEY, v " +
              (kind == kCompressed ? "memo" : "bytea") + ")");
}

void WriteAll(Kind kind) {
    const Corpus& corpus = TheCorpus();
    Table(kind).Write(kValues, [&](int i) { return corpus.Value(i); });
}

double StoredMB(Kind kind) {
    std::string reason;
    vcl::TPgConnection c(nullptr);
    c.SetConnectionString(ConnInfo(reason));
    vcl::TPgQuery q(nullptr);
    q.SetConnection(&c);
    q.SetSQL(std::string("SELECT sum(octet_length(v))::bigint AS n FROM ") + kTables[kind]);
    q.Open();
    return static_cast<double>(q.FieldByName("n")->AsInteger()) / 1e6;
}

void EnsureWritten(Kind kind) {
    static bool written[2] = {false, false};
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

void BM_PgWrite(benchmark::State& state) {
    if (!Reachable(state)) return;
    const auto kind = static_cast<Kind>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Create(kind);
        state.ResumeTiming();
        WriteAll(kind);
    }
    Report(state, kind);
}

void BM_PgRead(benchmark::State& state) {
    if (!Reachable(state)) return;
    const auto kind = static_cast<Kind>(state.range(0));
    EnsureWritten(kind);
    Table table(kind);
    for (auto _ : state) {
        table.Data.Refresh();  // every value comes from the server again
        int64_t total = 0;
        for (table.Data.First(); !table.Data.Eof(); table.Data.Next()) {
            const std::string value = table.Field->AsString();
            total += static_cast<int64_t>(value.size()) + value.back();
        }
        benchmark::DoNotOptimize(total);
    }
    Report(state, kind);
}

}  // namespace

BENCHMARK(BM_PgWrite)
    ->DenseRange(kCompressed, kPlain)
    ->ArgName("lh5_bytea")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_PgRead)
    ->DenseRange(kCompressed, kPlain)
    ->ArgName("lh5_bytea")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
