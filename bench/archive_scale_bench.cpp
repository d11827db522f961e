// Archives of many small entries: extracting every entry by name (as the tool does) and
// updating every entry. Both must grow linearly with the number of entries, so the time
// per entry at 100,000 entries should stay close to the time per entry at 10,000.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/Brevix.h"

namespace {

using namespace brevix;
namespace fs = std::filesystem;

// A scratch directory with `count` small files in ten sub-directories and an archive of them.
class ManyEntries {
public:
    explicit ManyEntries(int count) {
        std::string pattern = (fs::temp_directory_path() / "brevix-scale-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        Root = pattern + "/";
        for (int i = 0; i < count; ++i) {
            const std::string dir = std::string("d").append(std::to_string(i % 10));
            const std::string file = std::string("f").append(std::to_string(i)).append(".txt");
            fs::create_directories(Root + "src/" + dir);
            std::ofstream(Root + "src/" + dir + "/" + file) << "entry " << i << '\n';
            Paths.Add(Root + "src/" + dir + "/" + file);
            Names.Add(dir + "\\" + file);
        }
        TBrevix component;
        component.SetTargetPath(Root + "src/");
        vcl::TStringList list;
        list.Assign(Paths);
        component.CompressFiles(Root + "a.bvx", list, coNone);
    }
    ~ManyEntries() {
        std::error_code ec;
        fs::remove_all(Root, ec);
    }
    std::string Root;
    vcl::TStringList Paths;
    vcl::TStringList Names;
};

void BM_ExtractEveryEntryByName(benchmark::State& state) {
    const ManyEntries many(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TBrevix component;
        component.SetTargetPath(many.Root + "out/");
        component.SetMakeDirectories(true);
        vcl::TStringList selection;
        selection.Assign(many.Names);
        component.ExpandFiles(many.Root + "a.bvx", &selection);
        benchmark::DoNotOptimize(selection.Count());
    }
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_UpdateEveryEntry(benchmark::State& state) {
    const ManyEntries many(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TBrevix component;
        component.SetTargetPath(many.Root + "src/");
        vcl::TStringList list;
        list.Assign(many.Paths);
        component.CompressFiles(many.Root + "a.bvx", list, coNone);
    }
    state.counters["per_entry"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_ExtractEveryEntryByName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_UpdateEveryEntry)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
