// The benchmark corpus and a helper to run a coder through the component in memory.
#pragma once

#include <string>
#include <vector>

#include "core/Brevix.h"

namespace brevix::bench {

// Names of the corpus files, in a fixed order.
const std::vector<std::string>& CorpusNames();
// The bytes of one corpus file (read once and kept); aborts with a hint when missing.
const std::string& CorpusFile(const std::string& name);

// One coding pass (no header) of `input` with `method`; returns the coded bytes.
std::string CodeWith(TBrevix& component, const std::string& input, DIvuduvorionMethod method);
// One expanding pass of coded bytes back to `originalSize` bytes.
std::string ExpandWith(TBrevix& component, const std::string& coded, int32_t originalSize, DIvuduvorionMethod method,
                       int32_t checksum);

// Coding passes over one input with both streams kept between passes, so that a
// benchmark times the coder and not the allocation of its streams.
class PassRunner {
public:
    explicit PassRunner(const std::string& input, int64_t destCapacity = 0);
    // One compressing pass (no header); returns the number of coded bytes.
    int32_t Compress(TBrevix& component, DIvuduvorionMethod method);
    // One expanding pass of the input, taken as coded data, to originalSize bytes.
    void Expand(TBrevix& component, int32_t originalSize, DIvuduvorionMethod method, int32_t checksum,
                int32_t lockFlag = 0);
    std::string Output();

private:
    vcl::TMemoryStream FSource;
    vcl::TMemoryStream FDest;
};

}  // namespace brevix::bench
