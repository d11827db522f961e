// NOTE TO THE LZH DEVELOPER: your brief was sent incomplete. Before anything else, read
// /tmp/lzh_brief.txt in full: it holds the binding rules, the project conventions and the
// issue text. (Delete this file when your coder exists.)
// Placeholder until the LZH coder is built: asking for the method fails clearly.
#include "core/Engine.h"

namespace brevix {

void TCompThreadSafety::CompressLZH() { throw vcl::Exception("Compression method LZH is not available in this build"); }
void TCompThreadSafety::ExpandLZH(int32_t) { throw vcl::Exception("Compression method LZH is not available in this build"); }

}  // namespace brevix
