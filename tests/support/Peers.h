// Public tools the interoperability tests compare with (lhasa, bsdtar, jlha...).
#pragma once

#include <gtest/gtest.h>

namespace brevix::test {

bool HavePeer(const char* tool);

// Whether this run is the CI one, where every peer must be installed.
bool InCI();

}  // namespace brevix::test

// Skips the test where the peer is missing, except in CI, where that is a failure.
#define BREVIX_REQUIRE_PEER(tool)                                                \
    do {                                                                         \
        if (!::brevix::test::HavePeer(tool)) {                                   \
            if (::brevix::test::InCI()) FAIL() << (tool) << " is not installed"; \
            GTEST_SKIP() << (tool) << " is not installed";                       \
        }                                                                        \
    } while (0)
