// Names under which the component's enumerations are stored in form files.
#pragma once

#include <string>
#include <vector>

namespace brevix {

// The coding methods' published names, by value.
const std::vector<std::string>& CodingMethodNames();

// The compression levels' published names, by value.
const std::vector<std::string>& CompressionLevelNames();

}  // namespace brevix
