// Names under which the component's enumerations are stored in form files.
#pragma once

#include <string>
#include <vector>

namespace brevix {

// The coding methods by value: coNone, coRLE, coLZH, coCustom, coLZH5.
const std::vector<std::string>& CodingMethodNames();

}  // namespace brevix
