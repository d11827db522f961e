// The LZ coders: LZH (an adaptive Huffman code over a 4 KB window) and LH5 (static
// Huffman codes per block over an 8 KB window).
#pragma once

#include <cstdint>

#include "core/Types.h"

namespace brevix {

class TCodingEngine;

void CompressLZH(TCodingEngine& engine);
// At clReference the same as CompressLZH; the other levels search faster or harder.
void CompressLZH(TCodingEngine& engine, TCompressionLevel level);
void ExpandLZH(TCodingEngine& engine, int32_t expectedSize);
void CompressLZH5(TCodingEngine& engine, const TCompressSettings& settings);
void ExpandLZH5(TCodingEngine& engine, int32_t expectedSize);

// Puts both coders in the method table.
void RegisterLzCoders();

}  // namespace brevix
