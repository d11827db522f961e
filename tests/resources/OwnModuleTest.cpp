// An empty module name means the module that holds the component's code. This file is built
// into two programs: one with the component linked into the program, one with the component
// in a shared library; in both the table lies beside the component's code.
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "core/Brevix.h"
#include "vcl/Modules.h"
#include "vcl/ResourceStream.h"

using namespace resource_test;

TEST(OwnModuleResources, EmptyModuleNameFindsTheTableBesideTheComponent) {
    brevix::TBrevix component;
    auto stored = component.LoadCompressedResource("OWN_SAMPLE", "");
    EXPECT_EQ(ReadRest(*stored), ReadFile(SAMPLE_STORED_PATH));

    auto expanded = component.LoadExpandedResource("OWN_SAMPLE", "");
    EXPECT_EQ(ReadRest(*expanded), ReadFile(SAMPLE_PATH));

    EXPECT_THROW(component.LoadCompressedResource("MISSING", ""), vcl::EResNotFound);
}

namespace {
void ProgramMarker() {}
}  // namespace

// The program's own module finds the table only when the program carries it: a program
// without one must not reach the table of a library it links.
TEST(OwnModuleResources, ProgramModuleHasATableOnlyWhenTheProgramCarriesOne) {
    vcl::HMODULE program = vcl::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&ProgramMarker));
    ASSERT_NE(program, nullptr);
    const unsigned char* data = nullptr;
    int64_t size = 0;
    EXPECT_EQ(vcl::FindResource(program, "OWN_SAMPLE", "TBREVIX", data, size), PROGRAM_CARRIES_TABLE);
    EXPECT_EQ(vcl::GetProcAddress(program, vcl::kResourceTableSymbol) != nullptr, PROGRAM_CARRIES_TABLE);
}
