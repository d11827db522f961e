// The method table: the coder that runs each method, in each direction.
//
// The engine knows a coder only by its two entry points. Store and RLE are always in the
// table; the LZ coders are added by the layer that holds them when the library loads.
#pragma once

#include <cstdint>

#include "core/Types.h"

namespace brevix {

class TCodingEngine;

struct TCoder {
    // Codes the whole input of the engine's run.
    void (*Compress)(TCodingEngine& engine) = nullptr;
    // Decodes until expectedSize bytes are produced or the coded data ends.
    void (*Expand)(TCodingEngine& engine, int32_t expectedSize) = nullptr;
};

// Puts a coder in the table; it replaces any coder the method had.
void RegisterCoder(TCodingMethod method, const TCoder& coder);
// The coder of a method; nullptr when the table has none.
const TCoder* FindCoder(TCodingMethod method);

}  // namespace brevix
