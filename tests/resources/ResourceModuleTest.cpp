// Resources carried by a library module and loaded through the component, against the
// shared brevix library.
#include <gtest/gtest.h>

#include <typeinfo>

#include "ResourceTestSupport.h"
#include "core/Brevix.h"
#include "vcl/Modules.h"
#include "vcl/ResourceStream.h"

using namespace resource_test;

namespace {

// The same path string is passed to the loader and to IsLoaded, so the release checks ask about
// exactly the module a test has just used.
const std::string kModule = RESOURCE_MODULE_PATH;
const std::string kDependentModule = DEPENDENT_MODULE_PATH;

// Only its address matters: it lies in the program's own image, so looking up the module from it
// yields the program and not the brevix library.
void ProgramMarker() {}

}  // namespace

TEST(LoadResource, StoredAndExpandedBytes) {
    const std::string original = ReadFile(SAMPLE_PATH);
    const std::string stored = ReadFile(SAMPLE_STORED_PATH);
    // Four letters and the 0x1a byte make 5 characters, so the method id must supply the other 3
    // of the 8 compared. A fixture without this header would pass through expansion unchanged, so
    // the test stops here.
    ASSERT_EQ(stored.substr(0, 8), std::string("ZAVO\x1a") + SAMPLE_METHOD_ID);

    // The rows refer to the two strings above without copying them, so those strings must outlive
    // the table.
    struct Case {
        const char* name;
        const std::string& stored;
        const std::string& expanded;
    };
    // The last name mixes UTF-8 letters, a space, quotes and a backslash, all of which must
    // survive both in the table and in the lookup.
    const Case cases[] = {
        {"SAMPLE", stored, original},
        {"PLAIN", original, original},  // no header: passes through unchanged
        {"plain", original, original},  // names ignore letter case
        {"\xC3\x9Cn\xC3\xAF \"q\\1\"", original, original},
    };
    brevix::TBrevix component;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto compressed = component.LoadCompressedResource(c.name, kModule);
        EXPECT_EQ(compressed->Position(), 0);
        EXPECT_EQ(ReadRest(*compressed), c.stored);

        // The first stream is still alive here, so the same module is in use by two loads at once.
        auto expanded = component.LoadExpandedResource(c.name, kModule);
        EXPECT_EQ(expanded->Position(), 0);
        EXPECT_EQ(ReadRest(*expanded), c.expanded);
    }
}

TEST(LoadResource, EmptyResourceIsAnEmptyStreamButCannotBeExpanded) {
    brevix::TBrevix component;
    // The temporary stream dies at the end of this statement, so it cannot keep the module loaded
    // until the check at the end.
    EXPECT_EQ(component.LoadCompressedResource("EMPTY", kModule)->Size(), 0);
    try {
        component.LoadExpandedResource("EMPTY", kModule);
        FAIL() << "no exception";
    } catch (const vcl::EResNotFound& error) {
        // A missing resource raises the same exception type, so only the text tells the two cases
        // apart.
        EXPECT_EQ(error.Message(), "Could not load resource: EMPTY");
    }
    EXPECT_FALSE(IsLoaded(kModule));
}

TEST(LoadResource, MissingResourceReleasesTheModule) {
    struct Case {
        const char* name;
        std::string module;
    };
    // Each row fails for a different reason, yet all must give the same form of message, such as
    // "Resource NOPE not found".
    const Case cases[] = {
        {"NOPE", kModule},
        {"OTHER_ONLY", kModule},       // present, but not of the component's type
        {"SAMPLE", kDependentModule},  // only a library that module depends on has it
        {"PROGRAM_SAMPLE", ""},        // the component's module is the library, not this program
    };
    brevix::TBrevix component;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            component.LoadExpandedResource(c.name, c.module);
            // Unlike FAIL, this does not leave the test, so the release checks and the remaining
            // rows still run.
            ADD_FAILURE() << "no exception";
        } catch (const vcl::EResNotFound& error) {
            EXPECT_EQ(error.Message(), std::string("Resource ") + c.name + " not found");
        }
        // Loading the dependent module brings the resource module in with it, so both must be gone
        // after a failed lookup.
        EXPECT_FALSE(IsLoaded(kModule));
        EXPECT_FALSE(IsLoaded(kDependentModule));
    }
}

TEST(LoadResource, ModuleThatCannotBeLoaded) {
    brevix::TBrevix component;
    // One name is a full path, the other a bare file name that the platform loader looks for on
    // its search path.
    for (const std::string name : {"/nonexistent/libnothing.so", "libno_such_brevix_module.so"}) {
        try {
            component.LoadExpandedResource("SAMPLE", name);
            ADD_FAILURE() << "no exception for " << name;
        } catch (const vcl::Exception& error) {
            // The handler also accepts derived exceptions; typeid compares the dynamic type, so a
            // subclass such as one for missing resources would fail here.
            EXPECT_EQ(typeid(error), typeid(vcl::Exception));
            EXPECT_EQ(error.Message(), "Could not load " + name + " DLL");
        }
    }
}

TEST(LoadResource, StreamKeepsTheModuleLoadedUntilDestroyed) {
    brevix::TBrevix component;
    auto stream = component.LoadCompressedResource("PLAIN", kModule);
    ASSERT_TRUE(IsLoaded(kModule));
    EXPECT_EQ(ReadRest(*stream), ReadFile(SAMPLE_PATH));

    const char byte = 0;
    EXPECT_THROW(stream->Write(&byte, 1), vcl::EStreamError);

    // Destroying the stream is what releases the module, so the check must come after it.
    stream.reset();
    EXPECT_FALSE(IsLoaded(kModule));
}

TEST(ResourceStream, ProgramTableIsReachedThroughTheProgramsOwnModule) {
    vcl::HMODULE program = vcl::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&ProgramMarker));
    ASSERT_NE(program, nullptr);
    // The lower-case type name shows that types, like resource names, match regardless of letter
    // case.
    vcl::TResourceStream stream(program, "PROGRAM_SAMPLE", "tbrevix");
    EXPECT_EQ(ReadRest(stream), ReadFile(SAMPLE_PATH));
}

// The brevix library carries a table of its own (its palette bitmap) under the same symbol
// name as the program's: each module reaches exactly its own.
TEST(ResourceStream, ProgramAndLibraryEachReachTheirOwnTable) {
    vcl::HMODULE program = vcl::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&ProgramMarker));
    vcl::HMODULE library = vcl::GetModuleHandleFromAddress(&brevix::TBrevix::StaticClassInfo());
    ASSERT_NE(program, nullptr);
    ASSERT_NE(library, nullptr);
    ASSERT_NE(program, library);
    const auto* programTable = vcl::GetProcAddress(program, vcl::kResourceTableSymbol);
    const auto* libraryTable = vcl::GetProcAddress(library, vcl::kResourceTableSymbol);
    ASSERT_NE(programTable, nullptr);
    ASSERT_NE(libraryTable, nullptr);
    // A lookup by symbol name across the whole process could return one table for both handles;
    // differing addresses rule that out.
    EXPECT_NE(programTable, libraryTable);

    // Each name is sought in both modules, so a lookup that strays into the other table turns an
    // expected false into true.
    const struct {
        vcl::HMODULE module;
        const char* name;
        const char* type;
        bool found;
    } cases[] = {
        {program, "PROGRAM_SAMPLE", "TBREVIX", true},
        {program, "TBREVIX", "BITMAP", false},
        {library, "TBREVIX", "BITMAP", true},
        {library, "PROGRAM_SAMPLE", "TBREVIX", false},
    };
    for (const auto& c : cases) {
        const unsigned char* data = nullptr;
        int64_t size = 0;
        EXPECT_EQ(vcl::FindResource(c.module, c.name, c.type, data, size), c.found)
            << c.name << (c.module == program ? " in the program" : " in the library");
    }
}
