// The library's method table: kMethods with the coder that runs each method, in each
// direction.
//
// The engine knows a coder only by its two entry points. Store and RLE are always in the
// table; the LZ coders are added by the layer that holds them when the library loads.
#pragma once

#include <cstdint>

#include "core/Types.h"

namespace brevix {

// Puts a coder in the table; it replaces any coder the method had.
void RegisterCoder(TCodingMethod method, const TCoder& coder);
// The coder of a method; nullptr when the table has none.
const TCoder* FindCoder(TCodingMethod method);

}  // namespace brevix
