// Text and program-like data through Compress and Expand with store and RLE, with and
// without a key.
#include <gtest/gtest.h>

#include "core/Brevix.h"
#include "support/MemoryIo.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

// The marker runs double in size under RLE and so end up stored, while the program data spans
// hundreds of 8192-byte blocks.
std::vector<std::pair<std::string, std::string>> Inputs() {
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"empty", ""},
        {"one byte", "x"},
        {"marker runs", std::string(1000, '\x94') + "a" + std::string(3, '\x94')},
        {"random", RandomBytes(50000, 21)},
    };
    inputs.emplace_back("prose", Prose(35000, 22));
    inputs.emplace_back("program", Program(3'000'000, 23));
    return inputs;
}

}  // namespace

TEST(RoundTrip, StoreAndRleWithAndWithoutKey) {
    const auto inputs = Inputs();
    for (int32_t key : {0, 1, -77, 0x7FFFFFFF}) {
        // One component serves both methods and all inputs of a key, so state left over from an
        // earlier run would show in a later one.
        TBrevix c;
        c.SetKey(key);
        for (TCodingMethod method : {coNone, coRLE}) {
            for (const auto& [name, bytes] : inputs) {
                const std::string coded = c.CompressString(bytes, method);
                // Coding never grows the data beyond the 21-byte header, which is allowed for only
                // when a key is set.
                EXPECT_LE(coded.size(), bytes.size() + (key != 0 ? 21 : 0)) << name;
                EXPECT_EQ(c.ExpandString(coded), bytes) << name << " method " << int(method) << " key " << key;
            }
        }
    }
}
