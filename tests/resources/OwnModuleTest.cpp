// An empty module name means the module that holds the component's code. This file is built
// into two programs: one with the component linked into the program, one with the component
// in a shared library; in both the table lies beside the component's code.
#include <gtest/gtest.h>

#include "ResourceTestSupport.h"
#include "core/Brevix.h"

using namespace resource_test;

TEST(OwnModuleResources, EmptyModuleNameFindsTheTableBesideTheComponent) {
    brevix::TBrevix component;
    auto stored = component.LoadCompressedResource("OWN_SAMPLE", "");
    EXPECT_EQ(ReadRest(*stored), ReadFile(SAMPLE_STORED_PATH));

    auto expanded = component.LoadExpandedResource("OWN_SAMPLE", "");
    EXPECT_EQ(ReadRest(*expanded), ReadFile(SAMPLE_PATH));

    EXPECT_THROW(component.LoadCompressedResource("MISSING", ""), vcl::EResNotFound);
}
