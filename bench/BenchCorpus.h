// The benchmark corpus and helpers to run coders through the component in memory.
#pragma once

#include <string>
#include <vector>

#include "core/Brevix.h"

namespace brevix::bench {

// Names of the corpus files, in a fixed order.
const std::vector<std::string>& CorpusNames();
// The bytes of one corpus file (read once and kept); aborts with a hint when missing.
const std::string& CorpusFile(const std::string& name);

// One coding pass (no header) of `input` with `method`, without an output limit.
std::string CodeWith(TBrevix& component, const std::string& input, TCodingMethod method);

// Coding passes over one input with both streams kept between passes, so that a
// benchmark times the coder and not the allocation of its streams. Compressing runs
// without an output limit, so that data which does not shrink is timed too.
class PassRunner {
public:
    explicit PassRunner(const std::string& input, int64_t destCapacity = 0);
    // One compressing pass; returns the number of coded bytes.
    int32_t Compress(TBrevix& component, TCodingMethod method);
    // One expanding pass of the input, taken as coded data, to originalSize bytes;
    // `locked` unscrambles with the component's key.
    void Expand(TBrevix& component, int32_t originalSize, TCodingMethod method, bool locked = false);
    std::string Output();

private:
    vcl::TMemoryStream FSource;
    vcl::TMemoryStream FDest;
};

}  // namespace brevix::bench
