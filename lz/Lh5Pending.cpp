// Placeholder until the LH5 coder is built: asking for the method fails clearly.
#include "core/Engine.h"

namespace brevix {

void TCompThreadSafety::CompressLZH5() { throw vcl::Exception("Compression method LH5 is not available in this build"); }
void TCompThreadSafety::ExpandLZH5(int32_t) { throw vcl::Exception("Compression method LH5 is not available in this build"); }

}  // namespace brevix
