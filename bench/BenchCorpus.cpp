/*
 * Supplies the benchmarks with input files and runs single coding passes over them in memory.
 * PassRunner copies its input into the source stream once; each pass rewinds that stream, empties
 * the destination and hands both to ProcessStreams. Output therefore returns the bytes of the
 * latest pass only.
 */
#include "BenchCorpus.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "core/Engine.h"

namespace brevix::bench {

const std::vector<std::string>& CorpusNames() {
    static const std::vector<std::string> names = {"text.txt", "source.cpp", "binary.so", "compressed.jar"};
    return names;
}

const std::string& CorpusFile(const std::string& name) {
    static std::map<std::string, std::string> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    const char* dir = std::getenv("BREVIX_CORPUS");
    const std::string path = std::string(dir != nullptr ? dir : BREVIX_DEFAULT_CORPUS) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "corpus file %s missing: run bench/make_corpus.sh first\n", path.c_str());
        std::exit(2);
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A std::map does not move its elements, so references returned earlier stay valid as more
    // files are loaded.
    return cache.emplace(name, bytes.str()).first->second;
}

std::string CodeWith(TBrevix& component, const std::string& input, TCodingMethod method) {
    PassRunner runner(input);
    runner.Compress(component, method);
    return runner.Output();
}

PassRunner::PassRunner(const std::string& input, int64_t destCapacity) {
    FSource.WriteBuffer(input.data(), static_cast<int64_t>(input.size()));
    // Reserves an eighth more than the input plus 8192 bytes, so 80,000 bytes get 98,192. A larger
    // destCapacity wins, which suits expanding, where the output can be far bigger than the input.
    FDest.Reserve(std::max<int64_t>(destCapacity, static_cast<int64_t>(input.size()) + input.size() / 8 + 8192));
}

int32_t PassRunner::Compress(TBrevix& component, TCodingMethod method) {
    // The constructor's write, or the previous pass, leaves the position past the data, so each
    // pass has to start by rewinding.
    FSource.SetPosition(0);
    FDest.SetSize(0);
    int32_t checksum = 0;
    return ProcessStreams(component, FDest, FSource, INT32_MAX, 0, method, checksum, cmCompress, false);
}

void PassRunner::Expand(TBrevix& component, int32_t originalSize, TCodingMethod method, bool locked) {
    FSource.SetPosition(0);
    FDest.SetSize(0);
    int32_t checksum = 0;
    ProcessStreams(component, FDest, FSource, static_cast<int32_t>(FSource.Size()), originalSize, method, checksum,
                   cmExpand, locked);
}

std::string PassRunner::Output() {
    return std::string(static_cast<const char*>(FDest.Memory()), static_cast<size_t>(FDest.Size()));
}

}  // namespace brevix::bench
