// Keys and method names as people type them: the forms accepted, and everything refused.
#include <gtest/gtest.h>

#include "values/ValueText.h"

using namespace brevix;

namespace {

struct KeyCase {
    const char* Text;
    bool Valid;
    int32_t Key;  // when valid
};

// Signed and unsigned 32-bit spellings are both keys: 4294967295 has the bits 0xFFFFFFFF, which is
// -1 as int32_t, and 2147483648 becomes INT32_MIN. The decimal range thus runs from -2147483648 to
// 4294967295, and one step past either end is refused. Hex digits may be in either case, but a
// minus before 0x is refused.
const KeyCase kKeyCases[] = {
    {"1", true, 1},
    {" \t42\r\n", true, 42},
    {"+5", true, 5},
    {"-1", true, -1},
    {"4294967295", true, -1},
    {"2147483648", true, INT32_MIN},
    {"-2147483648", true, INT32_MIN},
    {"0x7fffffff", true, INT32_MAX},
    {"0XDEADbeef", true, static_cast<int32_t>(0xDEADBEEFu)},
    {"0x00000001", true, 1},
    // 0 means "no key", so no spelling of it is a key.
    {"0", false, 0},
    {"-0", false, 0},
    {"0x0", false, 0},
    {"4294967296", false, 0},
    {"-2147483649", false, 0},
    {"99999999999", false, 0},
    {"0x100000000", false, 0},
    {"0x", false, 0},
    {"", false, 0},
    {"   ", false, 0},
    {"+", false, 0},
    {"-", false, 0},
    {"--1", false, 0},
    {"12a", false, 0},
    {"1 2", false, 0},
    {"0xg1", false, 0},
    {"-0x1", false, 0},
};

}  // namespace

TEST(ValueText, KeysInDecimalOrHexWithinThirtyTwoBits) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(std::string("\"") + c.Text + "\"");
        // No row has 12345 as its key, so a refusal that still wrote to the output would be
        // noticed.
        int32_t key = 12345;
        ASSERT_EQ(values::ParseKey(c.Text, key), c.Valid);
        EXPECT_EQ(key, c.Valid ? c.Key : 12345) << "a refused text leaves the key alone";
    }
}

TEST(ValueText, TrimmedDropsOnlyTheBlanksAround) {
    // Blanks between the letters stay; text made of blanks alone becomes empty.
    EXPECT_EQ(values::Trimmed(" \t a b \r\n"), "a b");
    EXPECT_EQ(values::Trimmed(" \t\r\n"), "");
    EXPECT_EQ(values::Trimmed("x"), "x");
}

TEST(ValueText, MethodNamesInAnyCaseAndTheStoredIdentifiers) {
    // Each method answers to its typed name and to its stored identifier; for coNone these differ,
    // "none" against "NON".
    const std::pair<const char*, TCodingMethod> known[] = {
        {"none", coNone}, {"NON", coNone}, {"rle", coRLE},  {"Rle", coRLE},   {"lzh", coLZH},
        {"LZH", coLZH},   {"lh5", coLZH5}, {"LH5", coLZH5}, {"None", coNone},
    };
    for (const auto& [name, expected] : known) {
        SCOPED_TRACE(name);
        // No row expects coCustom, so a success that forgot to set the output fails the comparison
        // below.
        TCodingMethod method = coCustom;
        ASSERT_TRUE(values::MethodByName(name, method));
        EXPECT_EQ(method, expected);
    }
    // An application's own method cannot be chosen by name: nothing here could code it.
    for (const char* name : {"", "cus", "CUS", "custom", "lh6", "zip", " lh5", "lh5 ", "lh"}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        TCodingMethod method = coRLE;
        // Names are not trimmed here, so " lh5" and "lh5 " are refused, and a prefix such as "lh"
        // is not completed.
        EXPECT_FALSE(values::MethodByName(name, method));
        EXPECT_EQ(method, coRLE);
    }
}

TEST(ValueText, MessagesListTheNamesTheMethodTableGives) {
    EXPECT_EQ(values::TypedMethodNames(), "none, rle, lzh or lh5");
    for (const TMethodInfo& info : kMethods) {
        SCOPED_TRACE(info.ID);
        TCodingMethod method = coCustom;
        // A null TypedName marks a method that people cannot choose; its identifier must then be
        // refused and the output left at coCustom.
        const bool typed = info.TypedName != nullptr;
        EXPECT_EQ(values::MethodByName(info.ID, method), typed);
        EXPECT_EQ(method, typed ? info.Method : coCustom);
    }
}

TEST(ValueText, LevelNamesInAnyCase) {
    EXPECT_EQ(values::TypedLevelNames(), "reference, fastest, fast, normal or max");
    for (const TLevelInfo& info : kLevels) {
        SCOPED_TRACE(info.TypedName);
        TCompressionLevel level = clMax;
        ASSERT_TRUE(values::LevelByName(info.TypedName, level));
        EXPECT_EQ(level, info.Level);
    }
    TCompressionLevel level = clFast;
    EXPECT_TRUE(values::LevelByName("NORMAL", level));
    EXPECT_EQ(level, clNormal);
    // Neither a number, an enumerator's spelling nor a leading blank is accepted, and the level
    // keeps the value set before the call.
    for (const char* name : {"", "6", "clNormal", "best", " max"}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        level = clFast;
        EXPECT_FALSE(values::LevelByName(name, level));
        EXPECT_EQ(level, clFast);
    }
}
