// Store and RLE throughput on the corpus, next to memcpy of the same buffer.
#include <benchmark/benchmark.h>

#include <cstring>

#include "BenchCorpus.h"

namespace {

using namespace brevix;
using brevix::bench::CorpusFile;

// The baseline for the store and RLE figures: the same input, copied into a buffer that already
// exists.
void BM_Memcpy(benchmark::State& state, const char* name) {
    const std::string& input = CorpusFile(name);
    std::string out(input.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), input.data(), input.size());
        // These two calls keep the compiler from removing a copy whose result is not read.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

// Bytes are added as unsigned values, so the bytes 1 and 255 give 256; with a signed char they
// would give 0. The 32-bit total wraps around on long inputs, which is well defined for an
// unsigned type.
uint32_t Sum(const std::string& s) {
    uint32_t sum = 0;
    for (unsigned char c : s) sum += c;
    return sum;
}

void BM_Compress(benchmark::State& state, const char* name, DIvuduvorionMethod method, int32_t key) {
    const std::string& input = CorpusFile(name);
    TBrevix component;
    // Set before the runner is first used, so all passes code with the same key; registrations
    // without a key pass 0.
    component.SetKey(key);
    brevix::bench::PassRunner runner(input);
    int32_t coded = 0;
    for (auto _ : state) coded = runner.Compress(component, method);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
    state.counters["ratio"] = static_cast<double>(coded) / static_cast<double>(input.size());
}

void BM_Expand(benchmark::State& state, const char* name, DIvuduvorionMethod method, int32_t key) {
    const std::string& input = CorpusFile(name);
    TBrevix component;
    component.SetKey(key);
    const std::string coded = brevix::bench::CodeWith(component, input, method);
    // Works out the checksum from the plain bytes and the key, adding as unsigned so that a wrap
    // is well defined. For the input "AB" and the key 0x1234567 it is 131 + 19,088,743 =
    // 19,088,874; without a key it is the byte sum alone.
    const auto checksum = static_cast<int32_t>(Sum(input) + static_cast<uint32_t>(key));
    // The runner is given the coded bytes to read and, separately, the plain size. Coding and
    // summing are finished by now, so the loop times expansion only; kLockedFlag goes along just
    // when the key is nonzero.
    brevix::bench::PassRunner runner(coded, static_cast<int64_t>(input.size()));
    for (auto _ : state)
        runner.Expand(component, static_cast<int32_t>(input.size()), method, checksum, key != 0 ? kLockedFlag : 0);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(input.size()));
}

// Seven benchmarks per file: memcpy, then store in both directions with and without a key, then
// RLE without one. No time unit is set, so they report in the library's default, nanoseconds. Each
// keeps the name pointer, so the names must outlive the registration.
void RegisterAll() {
    for (const std::string& n : brevix::bench::CorpusNames()) {
        const char* name = n.c_str();
        benchmark::RegisterBenchmark(("memcpy/" + n).c_str(), BM_Memcpy, name);
        benchmark::RegisterBenchmark(("store_compress/" + n).c_str(), BM_Compress, name, coNone, 0);
        benchmark::RegisterBenchmark(("store_compress_key/" + n).c_str(), BM_Compress, name, coNone, 0x1234567);
        benchmark::RegisterBenchmark(("store_expand/" + n).c_str(), BM_Expand, name, coNone, 0);
        benchmark::RegisterBenchmark(("store_expand_key/" + n).c_str(), BM_Expand, name, coNone, 0x1234567);
        benchmark::RegisterBenchmark(("rle_compress/" + n).c_str(), BM_Compress, name, coRLE, 0);
        benchmark::RegisterBenchmark(("rle_expand/" + n).c_str(), BM_Expand, name, coRLE, 0);
    }
}

// Evaluated at static initialization for the sake of the call; the comma operator then yields true
// as the constant's value.
const bool registered = (RegisterAll(), true);

}  // namespace
