// References for the coder benchmarks, on the same corpus files: memcpy, and zlib
// deflate (level 6) and inflate.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>

#include "BenchCorpus.h"

namespace {

using brevix::bench::CorpusFile;

// Uses the same measures as the coder benchmarks, plain bytes per second and coded over plain, so
// the reference figures can be set beside theirs.
void SetCounters(benchmark::State& state, size_t plain, size_t coded) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain));
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(plain);
}

// Copies into a buffer allocated before the loop, giving the speed of merely moving the bytes.
void BM_Memcpy(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    std::string out(input.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), input.data(), input.size());
        // Nothing reads the copy, so the compiler could drop it. Exposing the pointer and then
        // clobbering memory makes it treat the written bytes as used.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // A copy has the size of its input, so the same size is passed twice and the ratio comes out
    // as 1 for a file that is not empty.
    SetCounters(state, input.size(), input.size());
}

// The caller supplies out as working space, at least compressBound bytes long to be sure of
// success, and can reuse it. The size is reset to the full buffer on entry and holds the coded
// length on return, so its earlier value does not matter.
std::string Deflate(const std::string& input, uLongf* size, std::string& out) {
    *size = out.size();
    if (compress2(reinterpret_cast<Bytef*>(out.data()), size, reinterpret_cast<const Bytef*>(input.data()),
                  input.size(), 6) != Z_OK)
        std::abort();
    // Only the first *size bytes belong to this stream; the rest of out is unused room or left
    // over from an earlier call.
    return out.substr(0, *size);
}

void BM_ZlibDeflate6(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    std::string out(compressBound(input.size()), '\0');
    // The starting value is never used as a length, since Deflate sets it before calling zlib;
    // after the loop it holds the coded size of the last pass.
    uLongf size = 0;
    for (auto _ : state) {
        Deflate(input, &size, out);
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, input.size(), size);
}

// Compresses once into scratch before timing; the returned string is a separate copy of the coded
// bytes alone. The timed loop then inflates it repeatedly into one buffer of the original size.
void BM_ZlibInflate(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    std::string scratch(compressBound(input.size()), '\0');
    uLongf codedSize = 0;
    const std::string coded = Deflate(input, &codedSize, scratch);
    std::string out(input.size(), '\0');
    for (auto _ : state) {
        // Set anew for each pass, because uncompress reads it as the room available and writes
        // back the length produced.
        uLongf size = out.size();
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(coded.data()),
                       coded.size()) != Z_OK)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    SetCounters(state, input.size(), coded.size());
}

// Three references per corpus file, each named by operation and file. The benchmarks store the
// bare pointer to the file name, so the strings must remain valid after this function returns.
void RegisterAll() {
    for (const std::string& n : brevix::bench::CorpusNames()) {
        const char* name = n.c_str();
        benchmark::RegisterBenchmark(("memcpy/" + n).c_str(), BM_Memcpy, name)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("zlib_deflate6/" + n).c_str(), BM_ZlibDeflate6, name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("zlib_inflate/" + n).c_str(), BM_ZlibInflate, name)
            ->Unit(benchmark::kMillisecond);
    }
}

// Makes RegisterAll run while the program's static objects are initialized.
const bool registered = (RegisterAll(), true);

}  // namespace
