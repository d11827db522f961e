// Stored values read, written and bounded by the layer every reader of them shares: what
// the header tells without expanding, the round trip, the size limit and the refusals.
#include <gtest/gtest.h>

#include <cstring>

#include "core/Brevix.h"
#include "values/StoredValue.h"

using namespace brevix;

namespace {

std::string Text(size_t n) {
    std::string text;
    while (text.size() < n) text += "stored values are what Compress writes; ";
    text.resize(n);
    return text;
}

struct ValueCase {
    const char* Name;
    std::string Plain;
    TCodingMethod Method;
    int32_t Key;
    const char* ID;  // the header's identifier; nullptr: stored byte for byte, without a header
};

const ValueCase kValueCases[] = {
    {"Lh5", Text(70000), coLZH5, 0, "LH5"},
    {"Lzh", Text(5000), coLZH, 0, "LZH"},
    {"Rle", std::string(4000, 'a'), coRLE, 0, "RLE"},
    {"NoneStaysPlain", Text(300), coNone, 0, nullptr},
    {"NoneLocked", Text(300), coNone, 5, "NON"},
    {"Lh5Locked", Text(5000), coLZH5, -7, "LH5"},
    // Too short to code: stored, with a header for the lock.
    {"EmptyLocked", "", coLZH5, 99, "NON"},
};

std::string WithMethodID(std::string stored, const char* id) {
    std::memcpy(&stored[5], id, 3);
    return stored;
}

}  // namespace

TEST(StoredValue, HeaderToldWithoutExpandingAndRoundTrip) {
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.Name);
        const std::string stored = values::CompressValue(c.Plain, c.Method, c.Key);
        ASSERT_EQ(values::LooksCoded(stored), c.ID != nullptr);
        const values::StoredForm form = values::DescribeStored(stored);
        EXPECT_EQ(form.Coded, c.ID != nullptr);
        if (c.ID != nullptr) {
            EXPECT_EQ(form.Method, c.ID);
            EXPECT_EQ(form.Locked, c.Key != 0);
            EXPECT_EQ(form.PlainSize, static_cast<int32_t>(c.Plain.size()));
        } else {
            EXPECT_EQ(stored, c.Plain);
        }
        EXPECT_EQ(values::ExpandValue(stored, c.Key), c.Plain);

        // The component's own calls give the same bytes.
        TBrevix component;
        component.SetKey(c.Key);
        EXPECT_EQ(values::CompressValue(component, c.Plain, c.Method), stored);
        EXPECT_EQ(values::ExpandValue(component, stored), c.Plain);
    }
}

TEST(StoredValue, PlainBytesAreNotCoded) {
    for (const std::string& plain : {std::string(), std::string("ZAVO\x1A", 5), Text(20), std::string(30, '\0')}) {
        EXPECT_FALSE(values::LooksCoded(plain));
        EXPECT_FALSE(values::DescribeStored(plain).Coded);
        EXPECT_EQ(values::DescribeStored(plain).Method, "");
    }
    // A plain value that begins like a header would not read back as itself if stored bare.
    EXPECT_TRUE(values::LooksCoded(std::string("ZAVO\x1A", 5) + Text(16)));
}

TEST(StoredValue, ExpansionStopsAtTheLimit) {
    const std::string plain = Text(10000);
    const std::string stored = values::CompressValue(plain, coLZH5, 0);
    EXPECT_EQ(values::ExpandValue(stored, 0, 10000), plain);
    EXPECT_THROW(values::ExpandValue(stored, 0, 0), vcl::Exception);
    // Refused by the size the header declares, before anything is expanded.
    try {
        values::ExpandValue(stored, 0, 9999);
        FAIL() << "expanded past the limit";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "the value declares 10000 bytes, more than 9999");
    }
    // Unexpanded values pass through the same bound.
    const std::string bare = Text(50);
    EXPECT_EQ(values::ExpandValue(bare, 0, 50), bare);
    EXPECT_THROW(values::ExpandValue(bare, 0, 49), vcl::Exception);
}

TEST(StoredValue, RefusalsRaiseTheComponentsErrors) {
    const std::string locked = values::CompressValue(Text(3000), coLZH5, 4711);
    EXPECT_THROW(values::ExpandValue(locked, 0), EInvalidKey);
    EXPECT_THROW(values::ExpandValue(locked, 4712), vcl::Exception);

    std::string damaged = values::CompressValue(Text(3000), coLZH, 0);
    damaged[damaged.size() / 2] ^= 0x55;
    EXPECT_THROW(values::ExpandValue(damaged, 0), vcl::Exception);

    // An application's own method: without that application's handler the component would
    // hand back nothing as a success, so the layer refuses it by name.
    const std::string custom = WithMethodID(values::CompressValue(Text(300), coLZH5, 0), MethodIDs[coCustom]);
    EXPECT_EQ(values::DescribeStored(custom).Method, MethodIDs[coCustom]);
    try {
        values::ExpandValue(custom, 0);
        FAIL() << "expanded a value of an application's own method";
    } catch (const vcl::Exception& e) {
        EXPECT_NE(e.Message().find("CUS"), std::string::npos) << e.Message();
    }
    EXPECT_THROW(values::ExpandValue(WithMethodID(custom, "XYZ"), 0), vcl::Exception);
}
