// Compresses and expands a file with every built-in method and prints sizes and times.
//   roundtrip [FILE...]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Brevix.h"

using namespace brevix;

namespace {

// Binary mode keeps every byte as stored. A file that cannot be opened yields an empty string, so
// its rows show an original size of 0.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The steady clock is not moved by changes to the system time, so an interval cannot come out
// negative.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const char* defaults[] = {"/usr/share/common-licenses/GPL-3", "/usr/bin/cmake"};
    std::vector<const char*> files(argv + 1, argv + argc);
    if (files.empty()) files.assign(std::begin(defaults), std::end(defaults));
    int failures = 0;
    std::printf("%-36s %-6s %12s %12s %7s %10s %10s\n", "file", "method", "original", "compressed", "saved",
                "comp MB/s", "exp MB/s");
    for (const char* path : files) {
        const std::string data = ReadFile(path);
        // Each method gets a fresh component, so no state carries over from the run before.
        for (TCodingMethod method : {coNone, coRLE, coLZH, coLZH5}) {
            TBrevix component;
            try {
                auto t0 = std::chrono::steady_clock::now();
                const std::string packed = component.CompressString(data, method);
                const double tc = Seconds(t0);
                t0 = std::chrono::steady_clock::now();
                // Only the packed bytes are passed in, so the method has to be found from them.
                const std::string unpacked = component.ExpandString(packed);
                const double te = Seconds(t0);
                const bool same = unpacked == data;
                failures += same ? 0 : 1;
                // Both speeds count original bytes in decimal megabytes: 5,000,000 bytes in 0.5 s
                // print as 10.0, however small the packed form is.
                const double mb = static_cast<double>(data.size()) / 1e6;
                std::printf("%-36s %-6s %12zu %12zu %6d%% %10.1f %10.1f%s\n", path, MethodIDs[method], data.size(),
                            packed.size(), component.CompressedPercentage(), mb / tc, mb / te,
                            same ? "" : "  MISMATCH");
            } catch (const vcl::Exception& e) {
                std::printf("%-36s %-6s %s\n", path, MethodIDs[method], e.what());
            }
        }
    }
    // One mismatch in any file or method is enough for exit status 1.
    return failures == 0 ? 0 : 1;
}
