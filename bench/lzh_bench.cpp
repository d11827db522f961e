// LZH compress and expand throughput on the corpus, next to zlib deflate (level 6) and
// inflate of the same data in the same run: `brevix_bench --benchmark_filter=lzh_`.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>

#include "BenchCorpus.h"

namespace {

using namespace brevix;
using brevix::bench::CorpusFile;

// Both streams live across passes, so that the coder is timed and not the allocations.
struct LzhPass {
    // Written once and then only read, from the start, by every pass.
    vcl::TMemoryStream source;
    vcl::TMemoryStream dest;

    // Writing leaves source positioned at its end; Run rewinds it, so the first pass needs no
    // special case. The capacity is a reserve for the output, not its size.
    LzhPass(const std::string& input, size_t capacity) {
        source.WriteBuffer(input.data(), static_cast<int64_t>(input.size()));
        dest.Reserve(static_cast<int64_t>(capacity));
    }

    // Each run starts from the same state, with the input rewound and the output empty, so any
    // number of passes gives one pass's output. The checksum is needed for the call but is dropped
    // here.
    void Run(TBrevix& component, int32_t expectedSize, TCProcessMode mode) {
        source.SetPosition(0);
        dest.SetSize(0);
        int32_t checksum = 0;
        // In the compress direction a count beyond the input lifts the output limit, so
        // data that does not shrink is timed too.
        const int32_t count = mode == cmCompress ? INT32_MAX : static_cast<int32_t>(source.Size());
        component.ProcessStreams(dest, source, count, expectedSize, coLZH, checksum, mode, false);
    }

    // Copies the bytes out, which lets BM_LzhExpand use them as the input of another pass object.
    std::string Output() {
        return std::string(static_cast<const char*>(dest.Memory()), static_cast<size_t>(dest.Size()));
    }
};

// Output room for compressing: the input, an eighth more, and 64 bytes, so that data which grows a
// little still fits the reserve. For 80,000 bytes that is 90,064; for an empty input it is 64.
size_t Capacity(const std::string& input) { return input.size() + input.size() / 8 + 64; }

// Takes sizes for a single pass: the plain size is multiplied by the iteration count for
// throughput, while the ratio needs no scaling.
void SetCounters(benchmark::State& state, size_t plain, size_t coded) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain));
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(plain);
}

// Every pass empties dest first, so its size after the loop is the coded size of one pass.
void BM_LzhCompress(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    TBrevix component;
    LzhPass pass(input, Capacity(input));
    for (auto _ : state) pass.Run(component, 0, cmCompress);
    SetCounters(state, input.size(), static_cast<size_t>(pass.dest.Size()));
}

void BM_LzhExpand(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    TBrevix component;
    // This object only produces the coded data, in one untimed run. The timed runs use a second
    // object whose source is that coded data.
    LzhPass coder(input, Capacity(input));
    coder.Run(component, 0, cmCompress);
    const std::string coded = coder.Output();
    LzhPass pass(coded, input.size());
    for (auto _ : state) pass.Run(component, static_cast<int32_t>(input.size()), cmExpand);
    // Compares the output of the last pass with the original after timing has ended, so the check
    // does not affect the figures.
    if (pass.Output() != input) state.SkipWithError("LZH expansion differs from the input");
    SetCounters(state, input.size(), coded.size());
}

void BM_ZlibDeflate6(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    std::string out(compressBound(input.size()), '\0');
    uLongf size = 0;
    for (auto _ : state) {
        // The variable is both the room offered to compress2 and the length it returns, so it must
        // be set back to the full buffer before every call.
        size = out.size();
        if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(input.data()),
                      input.size(), 6) != Z_OK)
            state.SkipWithError("deflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, input.size(), size);
}

void BM_ZlibInflate(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    // Starts as the worst-case length, which sizes the buffer, and is then overwritten by
    // compress2 with the actual one. The resize below drops the unused tail, so inflating gets
    // only the coded bytes.
    uLongf codedSize = compressBound(input.size());
    std::string coded(codedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(coded.data()), &codedSize, reinterpret_cast<const Bytef*>(input.data()),
              input.size(), 6);
    coded.resize(codedSize);
    std::string out(input.size(), '\0');
    for (auto _ : state) {
        // uncompress needs the room for the plain data on entry; the buffer is exactly the
        // original size, so the result just fits.
        uLongf size = out.size();
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(coded.data()),
                       coded.size()) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, input.size(), coded.size());
}

// The zlib runs carry the prefix "lzh_" as well, so the single filter "lzh_" selects both coders.
// The pointer to each name is kept until the benchmark runs, so the list of names has to live that
// long.
void RegisterAll() {
    for (const std::string& n : brevix::bench::CorpusNames()) {
        const char* name = n.c_str();
        benchmark::RegisterBenchmark(("lzh_compress/" + n).c_str(), BM_LzhCompress, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("lzh_zlib_deflate6/" + n).c_str(), BM_ZlibDeflate6, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("lzh_expand/" + n).c_str(), BM_LzhExpand, name)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("lzh_zlib_inflate/" + n).c_str(), BM_ZlibInflate, name)
            ->Unit(benchmark::kMillisecond);
    }
}

// Registration is a side effect of initializing this constant, before any benchmark is run.
const bool registered = (RegisterAll(), true);

}  // namespace
