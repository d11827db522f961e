// Real files through Compress and Expand with every method that is built, with and without a key.
#include <gtest/gtest.h>

#include "core/Brevix.h"
#include "support/MemoryIo.h"

using namespace brevix;
using namespace brevix::test;

namespace {

std::vector<std::pair<std::string, std::string>> Inputs() {
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"empty", ""},
        {"one byte", "x"},
        {"marker runs", std::string(1000, '\x94') + "a" + std::string(3, '\x94')},
        {"random", RandomBytes(50000, 21)},
    };
    for (const char* path : {"/usr/share/common-licenses/GPL-3", "/usr/bin/cmake"}) {
        std::string bytes = ReadFile(path);
        if (bytes.size() > 3'000'000) bytes.resize(3'000'000);
        if (!bytes.empty()) inputs.emplace_back(path, bytes);
    }
    return inputs;
}

}  // namespace

TEST(RoundTrip, StoreAndRleWithAndWithoutKey) {
    const auto inputs = Inputs();
    for (int32_t key : {0, 1, -77, 0x7FFFFFFF}) {
        TBrevix c;
        c.SetKey(key);
        for (TCodingMethod method : {coNone, coRLE}) {
            for (const auto& [name, bytes] : inputs) {
                const std::string coded = c.CompressString(bytes, method);
                EXPECT_LE(coded.size(), bytes.size() + (key != 0 ? 21 : 0)) << name;
                EXPECT_EQ(c.ExpandString(coded), bytes) << name << " method " << int(method) << " key " << key;
            }
        }
    }
}
