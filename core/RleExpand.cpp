// Run-length decoder. Any byte sequence decodes; damage shows in the checksum.
//
// It works on whole input blocks: literal spans between markers leave in one PutBlock.
#include <cstring>

#include "core/ByteSum.h"
#include "core/Engine.h"
#include "core/Rle.h"

namespace brevix {

void TCodingEngine::ExpandRLE() {
    uint8_t repeat[255];
    for (;;) {
        // A cancelled refill leaves its block in place with EndOfInput set: that ends the input.
        if (EndOfInput || (InPos == InEnd && !RefillInput())) return;
        uint8_t* p = InPos;
        uint8_t* const end = InEnd;
        InputChecksum += ByteSum(p, static_cast<size_t>(end - p));
        if (DecryptInput) ScrambleCopy(p, p, static_cast<size_t>(end - p));
        InPos = InEnd;  // the whole block is taken

        while (p < end) {
            auto* marker = static_cast<uint8_t*>(std::memchr(p, kRLEMarker, static_cast<size_t>(end - p)));
            if (marker == nullptr) marker = end;
            if (marker > p) {
                PutBytes(p, static_cast<size_t>(marker - p));
                LastByte = marker[-1];
                p = marker;
            }
            if (p == end) break;
            ++p;
            // The count may lie in the next block; at the end of the input it reads as 0.
            const uint8_t n = p < end ? *p++ : GetChar();
            if (n == 0) {
                PutChar(kRLEMarker);
            } else if (n > 1) {
                std::memset(repeat, LastByte, n - 1u);
                PutBytes(repeat, n - 1u);
            }
            LastByte = kRLEMarker;
        }
    }
}

}  // namespace brevix
