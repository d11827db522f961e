// Run-length decoder. Any byte sequence decodes; damage shows in the checksum.
#include "core/Engine.h"
#include "core/Rle.h"

namespace brevix {

void TCompThreadSafety::ExpandRLE() {
    for (;;) {
        const uint8_t b = GetChar();
        if (EndOfInput) return;
        if (b != kRLEMarker) {
            PutChar(b);
        } else {
            const uint8_t n = GetChar();  // at the end of the input this reads as 0
            if (n == 0) {
                PutChar(kRLEMarker);
            } else {
                for (int i = 1; i < n; ++i) PutChar(LastByte);
            }
        }
        LastByte = b;
    }
}

}  // namespace brevix
