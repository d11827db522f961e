// Pinned coder output: a coder's choices fix its output bit for bit, so a digest of the
// coded bytes of fixed inputs holds it there while the code is tuned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace brevix::test {

// FNV-1a, 64 bits.
uint64_t Fnv1a(const std::string& bytes);

struct PinnedCase {
    std::string what;
    std::string input;
    size_t size = 0;      // of the coded bytes
    uint64_t digest = 0;  // of the coded bytes
};

// The edge inputs of a dictionary coder: a run far longer than the longest match, data
// with no matches, a period that makes every string equal to an older one over the whole
// match length (so the older position must leave the dictionary), and sizes one below,
// at and one above each of the coder's buffer boundaries.
struct EdgeInputShape {
    size_t randomSize;
    uint32_t randomSeed;
    size_t period;
    uint32_t periodSeed;
    size_t periodicSize;
    std::vector<size_t> boundaries;
    // Text for the boundary cases, cut to the given size.
    std::function<std::string(size_t)> text;
};

// The cases in a fixed order: "long run", "incompressible", "periodic", then "N-1", "N",
// "N+1" for each boundary N. `expected` holds {size, digest} in that order.
std::vector<PinnedCase> EdgeInputs(const EdgeInputShape& shape,
                                   const std::vector<std::pair<size_t, uint64_t>>& expected);

// Codes each case, checks its size and digest, and checks that it expands back.
using CodeFunction = std::function<std::string(const std::string& input)>;
using ExpandFunction = std::function<std::string(const std::string& coded, const std::string& input)>;
void ExpectPinned(const std::vector<PinnedCase>& cases, const CodeFunction& code, const ExpandFunction& expand);

}  // namespace brevix::test
