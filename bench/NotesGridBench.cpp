// One step of the notes window over 20,000 notes (copies of the sample notes with their
// compressed values): the next note made current and the window painted again, its grid
// copies of the other rows included, as a user pressing Down sees it. Runs without a
// display. BREVIX_BENCH_DIR names the folder for the database file (default /tmp).
#include <QApplication>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "NotesWindow.h"
#include "vcldb/SQLiteDataSet.h"
#include "vclui/Dialogs.h"

namespace {

std::string BenchFile() {
    const char* dir = std::getenv("BREVIX_BENCH_DIR");
    return std::string(dir != nullptr && dir[0] != '\0' ? dir : "/tmp") + "/brevix-notes-bench.db";
}

// The sample notes copied until there are Count.
void Grow(const std::string& path, int count) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    for (;;) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM notes", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const int have = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        if (have >= count) break;
        const std::string sql =
            "INSERT INTO notes (title, note, picture, document) SELECT title, note, picture, document FROM notes "
            "ORDER BY id LIMIT " +
            std::to_string(count - have);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    sqlite3_close(db);
}

void BM_NotesStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string path = BenchFile();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    { notes::TNotesWindow make(path, 0); }
    Grow(path, count);
    notes::TNotesWindow window(path, 0);
    window.Form().ShowForm();
    QApplication::processEvents();
    vcl::TSQLiteTable& table = window.Table();
    table.SetRecNo(count / 2);
    bool forward = true;
    for (auto _ : state) {
        // Back and forth around the middle, so every step moves.
        if (forward) table.Next();
        else table.Prior();
        forward = !forward;
        window.Form().Handle()->repaint();
    }
    state.counters["notes"] = count;
    window.Form().Handle()->hide();
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
}
BENCHMARK(BM_NotesStep)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vcl::Application->Initialize();
    vcl::SetMessageBoxHook([](vcl::TMessageKind, const std::string&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
