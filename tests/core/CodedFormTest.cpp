// The coded bytes of every method, with and without a key, held in files beside the
// inputs they come from: a change to any coder that alters one bit of its output shows
// here, and the files can be compared with other coders of the same formats.
#include <gtest/gtest.h>

#include "core/Brevix.h"
#include "support/Files.h"
#include "support/RawCoding.h"
#include "support/Samples.h"

using namespace brevix;
using namespace brevix::test;

namespace {

const std::string kDir = BREVIX_TEST_DATA_DIR "/coded/";

struct CodedForm {
    const char* input;
    TCodingMethod method;
    int32_t key;
    const char* coded;
};

// The key scrambles the coded bytes of every method, stored ones included.
constexpr int32_t kKey = 0x1F2E3D4C;

const CodedForm kForms[] = {
    {"text.txt", coNone, 0, "text-none.bin"},       {"text.txt", coNone, kKey, "text-none-key.bin"},
    {"text.txt", coRLE, 0, "text-rle.bin"},         {"text.txt", coRLE, kKey, "text-rle-key.bin"},
    {"text.txt", coLZH, 0, "text-lzh.bin"},         {"text.txt", coLZH, kKey, "text-lzh-key.bin"},
    {"text.txt", coLZH5, 0, "text-lh5.bin"},        {"text.txt", coLZH5, kKey, "text-lh5-key.bin"},
    {"program.bin", coNone, 0, "program-none.bin"}, {"program.bin", coNone, kKey, "program-none-key.bin"},
    {"program.bin", coRLE, 0, "program-rle.bin"},   {"program.bin", coRLE, kKey, "program-rle-key.bin"},
    {"program.bin", coLZH, 0, "program-lzh.bin"},   {"program.bin", coLZH, kKey, "program-lzh-key.bin"},
    {"program.bin", coLZH5, 0, "program-lh5.bin"},  {"program.bin", coLZH5, kKey, "program-lh5-key.bin"},
};

}  // namespace

TEST(CodedForm, EveryMethodCodesToItsFileAndBack) {
    for (const CodedForm& form : kForms) {
        SCOPED_TRACE(form.coded);
        const std::string input = ReadFile(kDir + form.input);
        const std::string coded = ReadFile(kDir + form.coded);
        ASSERT_FALSE(input.empty());
        // EXPECT_TRUE: a mismatch of kilobytes is not worth printing.
        EXPECT_TRUE(RawCode(form.method, input, form.key) == coded);
        int32_t checksum = 0;
        EXPECT_TRUE(RawExpand(form.method, coded, static_cast<int32_t>(input.size()), form.key, &checksum) == input);
        EXPECT_EQ(static_cast<uint32_t>(checksum), ByteSum(input));
    }
}
