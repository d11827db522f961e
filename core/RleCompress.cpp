// Run-length encoder: a run of 3 to 255 equal bytes becomes the byte, the marker and
// the run length; every marker byte of the input is escaped as marker, 0.
#include "core/Engine.h"
#include "core/Rle.h"

namespace brevix {

void TCompThreadSafety::emit(int32_t n, uint8_t value) {
    if (n == 0 || n > 2) {
        PutChar(kRLEMarker);
        PutChar(static_cast<uint8_t>(n));
    } else {
        for (int32_t i = 1; i < n; ++i) PutChar(value);
    }
}

void TCompThreadSafety::CompressRLE() {
    for (;;) {
        const uint8_t b = GetChar();
        if (EndOfInput) {
            if (InRun) emit(RunCount, LastByte);
            return;
        }
        const bool wasInRun = InRun;
        if (wasInRun) {
            if (b == LastByte && RunCount < 255) {
                ++RunCount;
            } else {
                emit(RunCount, LastByte);
                LastByte = b;
                if (b == kRLEMarker) emit(0, kRLEMarker);
                else PutChar(b);
                InRun = false;
            }
        } else {
            if (b == kRLEMarker) {
                emit(0, b);
            } else if (b == LastByte && !FirstByte) {
                RunCount = 2;
                InRun = true;
            } else {
                PutChar(b);
            }
            LastByte = b;
        }
        FirstByte = false;
    }
}

}  // namespace brevix
