// Throughput of every built-in method, both directions, on each corpus file. Compare with
// the references of reference_bench.cpp (memcpy, zlib) from the same run.
#include <benchmark/benchmark.h>

#include "BenchCorpus.h"

namespace {

using namespace brevix;
using brevix::bench::CorpusFile;
using brevix::bench::PassRunner;

// Throughput counts plain bytes in both directions, so compress and expand figures share one
// scale. The ratio is coded over plain: 250,000 bytes from 1,000,000 gives 0.25, and a value above
// 1 means the data grew.
void SetCounters(benchmark::State& state, size_t plain, size_t coded) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain));
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(plain);
}

// The component, key and runner are set up once and reused by every pass. The input is the same
// each time, so the size returned by the last pass serves for the ratio.
void BM_Compress(benchmark::State& state, const char* name, TCodingMethod method, int32_t key) {
    const std::string& input = CorpusFile(name);
    TBrevix component;
    component.SetKey(key);
    PassRunner runner(input);
    int32_t coded = 0;
    for (auto _ : state) coded = runner.Compress(component, method);
    SetCounters(state, input.size(), static_cast<size_t>(coded));
}

// Codes the input once outside the timing, then expands it repeatedly. The same component does
// both, so the key that coded the data is also the one that expands it.
void BM_Expand(benchmark::State& state, const char* name, TCodingMethod method, int32_t key) {
    const std::string& input = CorpusFile(name);
    TBrevix component;
    component.SetKey(key);
    const std::string coded = brevix::bench::CodeWith(component, input, method);
    PassRunner runner(coded, static_cast<int64_t>(input.size()));
    // A key of 0 stands for no key, so the last argument is true only for variants registered with
    // a nonzero key.
    for (auto _ : state) runner.Expand(component, static_cast<int32_t>(input.size()), method, key != 0);
    // The comparison follows the loop, so it costs no measured time; it looks at the output left
    // by the last pass.
    if (runner.Output() != input) state.SkipWithError("expansion differs from the input");
    SetCounters(state, input.size(), coded.size());
}

// One row of the table in RegisterAll; the label becomes the front part of the benchmark name.
struct Variant {
    const char* label;
    TCodingMethod method;
    int32_t key;
};

void RegisterAll() {
    // Five variants in two directions make ten benchmarks per corpus file, with names such as
    // "rle_expand/" followed by the file name. Only the store method also runs with a key.
    const Variant variants[] = {{"store", coNone, 0},
                                {"store_key", coNone, 0x1234567},
                                {"rle", coRLE, 0},
                                {"lzh", coLZH, 0},
                                {"lh5", coLZH5, 0}};
    for (const std::string& n : brevix::bench::CorpusNames()) {
        // The benchmarks keep this pointer, not a copy of the text, and use it when they run. The
        // strings behind CorpusNames must therefore outlive this function.
        const char* name = n.c_str();
        for (const Variant& v : variants) {
            const std::string label = v.label;
            benchmark::RegisterBenchmark((label + "_compress/" + n).c_str(), BM_Compress, name, v.method, v.key)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark((label + "_expand/" + n).c_str(), BM_Expand, name, v.method, v.key)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

// Initializing this constant is what calls RegisterAll; its value carries no information.
const bool registered = (RegisterAll(), true);

}  // namespace
