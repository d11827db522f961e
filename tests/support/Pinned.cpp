/*
 * Builds a coder's edge inputs, attaches the expected sizes and digests by position, and checks
 * each case by coding and expanding it. EdgeInputs makes the list that ExpectPinned walks, so a
 * change in the order of its cases must be matched in the caller's expected values.
 */
#include "support/Pinned.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/Samples.h"

namespace brevix::test {

uint64_t Fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    // Going through unsigned char keeps bytes from 0x80 up from being sign-extended into the high
    // bits of the hash.
    for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
    return h;
}

std::vector<PinnedCase> EdgeInputs(const EdgeInputShape& shape,
                                   const std::vector<std::pair<size_t, uint64_t>>& expected) {
    std::string periodic;
    // The period must not be 0, or the loop below would never end. Whole periods are appended, so
    // the input may exceed periodicSize: a period of 1000 and a size of 2500 give 3000 bytes.
    const std::string period = RandomBytes(shape.period, shape.periodSeed);
    while (periodic.size() < shape.periodicSize) periodic += period;
    std::vector<PinnedCase> cases = {
        {"long run", std::string(100000, 'x')},
        {"incompressible", RandomBytes(shape.randomSize, shape.randomSeed)},
        {"periodic", periodic},
    };
    // A boundary of 4096 adds sizes 4095, 4096 and 4097. A boundary of 0 would wrap round to a
    // huge size.
    for (size_t boundary : shape.boundaries)
        for (size_t n : {boundary - 1, boundary, boundary + 1}) cases.push_back({std::to_string(n), shape.text(n)});
    // Three fixed cases plus three per boundary: two boundaries need nine pairs.
    if (expected.size() != cases.size()) throw std::logic_error("one expected size and digest per edge input");
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].size = expected[i].first;
        cases[i].digest = expected[i].second;
    }
    return cases;
}

void ExpectPinned(const std::vector<PinnedCase>& cases, const CodeFunction& code, const ExpandFunction& expand) {
    for (const PinnedCase& k : cases) {
        // Names the case in failure messages; the EXPECT checks let the remaining cases run after
        // a mismatch.
        SCOPED_TRACE(k.what);
        const std::string coded = code(k.input);
        EXPECT_EQ(coded.size(), k.size);
        EXPECT_EQ(Fnv1a(coded), k.digest);
        // EXPECT_TRUE: a mismatch of many kilobytes is not worth printing.
        EXPECT_TRUE(expand(coded, k.input) == k.input);
    }
}

}  // namespace brevix::test
