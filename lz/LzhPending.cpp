// Placeholder until the LZH coder is built: asking for the method fails clearly.
#include "core/Engine.h"

namespace brevix {

void TCompThreadSafety::CompressLZH() { throw vcl::Exception("Compression method LZH is not available in this build"); }
void TCompThreadSafety::ExpandLZH(int32_t) { throw vcl::Exception("Compression method LZH is not available in this build"); }

}  // namespace brevix
