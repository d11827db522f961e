// Name lists as vectors, for comparing with EXPECT_EQ.
#pragma once

#include <string>
#include <vector>

#include "vcl/StringList.h"

namespace brevix {
class TBrevix;
}

namespace brevix::test {

// The strings of a list, in order.
std::vector<std::string> Strings(const vcl::TStringList& list);

// The entry names of an archive file, in stored order.
std::vector<std::string> Names(TBrevix& component, const std::string& archive);

}  // namespace brevix::test
