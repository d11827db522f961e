// Archiving the corpus directory and expanding it again, next to the bare coders run
// over the same files in memory: the difference is what the archive layer costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchCorpus.h"

namespace {

using namespace brevix;
using brevix::bench::CorpusFile;
using brevix::bench::CorpusNames;

// BREVIX_CORPUS takes precedence over the directory compiled in as BREVIX_DEFAULT_CORPUS. The
// slash is added here because CorpusList appends bare file names directly; a variable that is set
// but empty therefore gives "/".
std::string CorpusDir() {
    const char* dir = std::getenv("BREVIX_CORPUS");
    return std::string(dir != nullptr ? dir : BREVIX_DEFAULT_CORPUS) + "/";
}

// Adds up the plain sizes, the common yardstick of the four benchmarks here: each of their
// iterations handles the whole corpus once, so their throughputs can be compared directly.
int64_t CorpusBytes() {
    int64_t total = 0;
    for (const auto& name : CorpusNames()) total += static_cast<int64_t>(CorpusFile(name).size());
    return total;
}

vcl::TStringList CorpusList() {
    vcl::TStringList list;
    for (const auto& name : CorpusNames()) list.Add(CorpusDir() + name);
    return list;
}

// The files of the corpus directory into an archive in memory.
void BM_ArchiveBuild(benchmark::State& state, TCodingMethod method) {
    TBrevix component;
    // The same directory string starts every path in CorpusList, so the two must change together.
    component.SetTargetPath(CorpusDir());
    vcl::TMemoryStream archive;
    // Room for the whole corpus and some headroom is reserved before timing, so that growing the
    // stream does not weigh on the first pass.
    archive.Reserve(CorpusBytes() + 65536);
    for (auto _ : state) {
        // Without this, the archive of the previous pass would still be in the stream. It also
        // makes the size read after the loop that of a single archive.
        archive.SetSize(0);
        // Each pass hands over a fresh list, so nothing the call does to it can reach the next
        // pass. Building it is part of the measured time.
        vcl::TStringList list = CorpusList();
        component.CompressFilesToStream(archive, list, method);
        benchmark::DoNotOptimize(archive.Memory());
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
    // The size is that of the whole archive from the last pass, so the ratio includes what the
    // archive adds around the coded data. An archive of 600,000 bytes for 1,000,000 plain bytes
    // gives 0.6.
    state.counters["ratio"] = static_cast<double>(archive.Size()) / static_cast<double>(CorpusBytes());
}

// The same files through the bare coder, in memory, with no archive around them.
void BM_BareCode(benchmark::State& state, TCodingMethod method) {
    TBrevix component;
    // One runner per file is prepared before the loop, so that timing covers only the Compress
    // calls. Holding them by pointer lets the vector grow without moving a runner.
    std::vector<std::unique_ptr<brevix::bench::PassRunner>> runners;
    for (const auto& name : CorpusNames())
        runners.push_back(std::make_unique<brevix::bench::PassRunner>(CorpusFile(name)));
    // One iteration codes every file once, which is why the byte count below multiplies by the
    // whole corpus and not by one file.
    for (auto _ : state)
        for (auto& runner : runners) benchmark::DoNotOptimize(runner->Compress(component, method));
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}

// The archive in memory expanded into files of a scratch directory.
void BM_ArchiveExpand(benchmark::State& state, TCodingMethod method) {
    TBrevix component;
    // The component needs two target paths in turn: the corpus directory while the archive is
    // built, then the scratch directory for expanding. Building happens once, before timing.
    component.SetTargetPath(CorpusDir());
    vcl::TMemoryStream archive;
    vcl::TStringList list = CorpusList();
    component.CompressFilesToStream(archive, list, method);
    // mkdtemp replaces the six X characters in place, so the string must be writable; afterwards
    // it holds the name of the directory actually created.
    std::string scratch = (std::filesystem::temp_directory_path() / "brevix-bench-XXXXXX").string();
    if (::mkdtemp(scratch.data()) == nullptr) {
        state.SkipWithError("no scratch directory");
        return;
    }
    component.SetTargetPath(scratch);
    for (auto _ : state) {
        // Building leaves the stream position behind the written data, and each expansion moves it
        // again, so every pass has to start by rewinding.
        archive.SetPosition(0);
        component.ExpandFilesFromStream(archive, nullptr);
    }
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
    // Cleaning up comes after the loop, so deleting the files is not timed.
    std::filesystem::remove_all(scratch);
}

// The coded data of each file expanded by the bare coder into memory.
void BM_BareExpand(benchmark::State& state, TCodingMethod method) {
    TBrevix component;
    // Keeps the plain size beside the runner that holds a file's coded bytes, because Expand has
    // to be told how much output to expect.
    struct Coded {
        std::unique_ptr<brevix::bench::PassRunner> runner;
        int32_t size;
    };
    std::vector<Coded> coded;
    for (const auto& name : CorpusNames()) {
        const std::string& plain = CorpusFile(name);
        // The coding is done here, ahead of the timed loop. The plain size is narrowed to 32 bits,
        // so a corpus file must stay below 2 GiB.
        coded.push_back({std::make_unique<brevix::bench::PassRunner>(brevix::bench::CodeWith(component, plain, method),
                                                                     static_cast<int64_t>(plain.size())),
                         static_cast<int32_t>(plain.size())});
    }
    for (auto _ : state)
        for (auto& c : coded) c.runner->Expand(component, c.size, method);
    state.SetBytesProcessed(state.iterations() * CorpusBytes());
}

// Registers four benchmarks for each of the four methods, 16 in all, named by operation and method
// so that a filter can pick a bare coder beside its archive counterpart. MethodIDs is indexed by
// the enum value and must keep its order.
void RegisterAll() {
    for (TCodingMethod method : {coNone, coRLE, coLZH, coLZH5}) {
        const std::string id = MethodIDs[method];
        benchmark::RegisterBenchmark(("archive_build/" + id).c_str(), BM_ArchiveBuild, method)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("archive_bare_code/" + id).c_str(), BM_BareCode, method)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("archive_expand/" + id).c_str(), BM_ArchiveExpand, method)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("archive_bare_expand/" + id).c_str(), BM_BareExpand, method)
            ->Unit(benchmark::kMillisecond);
    }
}

// The comma expression exists to run RegisterAll during static initialization, so the benchmarks
// are known before the library is asked to run them.
const bool registered = (RegisterAll(), true);

}  // namespace
