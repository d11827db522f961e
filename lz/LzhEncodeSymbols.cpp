// The end of the compressor's symbols: the last bits go out.
#include "lz/LzhEncoder.h"

namespace brevix::lzh {

void LzhSymbolWriter::EncodeEnd() { writer_.Finish(); }

}  // namespace brevix::lzh
