// LH5 compress and expand throughput on the corpus, next to zlib deflate (level 6) and
// inflate of the same data in the same run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>

#include "BenchCorpus.h"

namespace {

using namespace brevix;
using brevix::bench::CorpusFile;

// Keeps both streams between passes so that the coder is timed, not the allocations.
struct Lh5Pass {
    // Filled once by the constructor and only rewound afterwards, so every pass reads the same
    // bytes.
    vcl::TMemoryStream source;
    // Emptied at the start of each pass; after a run it holds the output of the latest pass only.
    vcl::TMemoryStream dest;
    explicit Lh5Pass(const std::string& input, size_t capacity) {
        source.WriteBuffer(input.data(), static_cast<int64_t>(input.size()));
        dest.Reserve(static_cast<int64_t>(capacity));
    }
    // Serves both directions. Compressing callers pass 0 as expectedSize, expanding callers the
    // plain size. The checksum variable is handed to ProcessStreams and returned with whatever
    // value it then has.
    int32_t Run(TBrevix& component, int32_t expectedSize, TCProcessMode mode) {
        // The constructor's write and every earlier pass leave the position away from the start,
        // so a pass without this rewind would not see the whole input.
        source.SetPosition(0);
        dest.SetSize(0);
        int32_t checksum = 0;
        // No output limit: incompressible corpus files must be timed too.
        const int32_t count = mode == cmCompress ? INT32_MAX : static_cast<int32_t>(source.Size());
        component.ProcessStreams(dest, source, count, expectedSize, coLZH5, checksum, mode, false);
        return checksum;
    }
    // Returns a copy, so the result stays valid when a later pass reuses dest or the object goes
    // away.
    std::string Output() {
        return std::string(static_cast<const char*>(dest.Memory()), static_cast<size_t>(dest.Size()));
    }
};

std::string Lh5Coded(const std::string& input) {
    TBrevix component;
    // The reserve allows for output an eighth larger than the input plus 64 bytes: 1,000,000 input
    // bytes reserve 1,125,064.
    Lh5Pass pass(input, input.size() + input.size() / 8 + 64);
    pass.Run(component, 0, cmCompress);
    return pass.Output();
}

// compressBound gives zlib's worst-case size, so the buffer suffices even for data that does not
// shrink. There is no benchmark state here to report through, so a failure ends the program.
std::string ZlibCoded(const std::string& input) {
    uLongf size = compressBound(input.size());
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(input.data()),
                  input.size(), 6) != Z_OK)
        std::abort();
    // compress2 has replaced size with the real coded length; cutting the buffer to it leaves just
    // the stream, so coded.size() is right for both inflating and the ratio.
    out.resize(size);
    return out;
}

// Both rates are based on plain bytes, which makes an LH5 figure comparable with the zlib one for
// the same file, whatever their coded sizes.
void SetCounters(benchmark::State& state, size_t plain, size_t coded) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain));
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(plain);
}

void BM_Lh5Compress(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    TBrevix component;
    Lh5Pass pass(input, input.size() + input.size() / 8 + 64);
    for (auto _ : state) pass.Run(component, 0, cmCompress);
    SetCounters(state, input.size(), static_cast<size_t>(pass.dest.Size()));
}

// The coded form is made before timing and becomes the source of a second pass object, whose
// output reserve is exactly the plain size.
void BM_Lh5Expand(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    const std::string coded = Lh5Coded(input);
    TBrevix component;
    Lh5Pass pass(coded, input.size());
    for (auto _ : state) pass.Run(component, static_cast<int32_t>(input.size()), cmExpand);
    // Checks the last pass once, outside the timed loop, so that a fast but wrong expansion is
    // reported as an error.
    if (pass.Output() != input) state.SkipWithError("LH5 expansion differs from the input");
    SetCounters(state, input.size(), coded.size());
}

void BM_ZlibDeflate6(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    std::string out(compressBound(input.size()), '\0');
    // Declared outside the loop because the coded length of the last pass is needed for the ratio.
    uLongf size = 0;
    for (auto _ : state) {
        // compress2 takes size as the room available and overwrites it with the coded length. Left
        // at, say, 300,000 from one pass, it would offer the next pass only that much room.
        size = out.size();
        compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(input.data()),
                  input.size(), 6);
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, input.size(), size);
}

void BM_ZlibInflate(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    const std::string coded = ZlibCoded(input);
    std::string out(input.size(), '\0');
    for (auto _ : state) {
        // This is also the room on entry and the length on return, so it starts afresh each pass.
        // It can be local because the ratio uses the coded size instead.
        uLongf size = out.size();
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(coded.data()),
                   coded.size());
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, input.size(), coded.size());
}

// Each file gets four benchmarks, registered so that every LH5 direction is followed directly by
// its zlib counterpart. The name pointer is stored for later use, so the corpus names must stay
// alive until the benchmarks have run.
void RegisterAll() {
    for (const std::string& n : brevix::bench::CorpusNames()) {
        const char* name = n.c_str();
        benchmark::RegisterBenchmark(("lh5_compress/" + n).c_str(), BM_Lh5Compress, name)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("zlib_deflate6/" + n).c_str(), BM_ZlibDeflate6, name)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("lh5_expand/" + n).c_str(), BM_Lh5Expand, name)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("zlib_inflate/" + n).c_str(), BM_ZlibInflate, name)->Unit(benchmark::kMillisecond);
    }
}

// Forces the registration during static initialization; nothing has to call this file explicitly.
const bool registered = (RegisterAll(), true);

}  // namespace
