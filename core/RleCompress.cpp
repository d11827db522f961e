// Run-length encoder: a run of 3 to 255 equal bytes becomes the byte, the marker and
// the run length; every marker byte of the input is escaped as marker, 0.
//
// It works on whole input blocks: spans of plain literals leave in one PutBlock, runs are
// counted by scanning. The output is the one a byte-at-a-time coder gives.
#include "core/ByteSum.h"
#include "core/Engine.h"
#include "core/Rle.h"
#include "core/RleScan.h"

namespace brevix {

void TCodingEngine::emit(int32_t n, uint8_t value) {
    if (n == 0 || n > 2) {
        PutChar(kRLEMarker);
        PutChar(static_cast<uint8_t>(n));
    } else {
        for (int32_t i = 1; i < n; ++i) PutChar(value);
    }
}

void TCodingEngine::CompressRLE() {
    for (;;) {
        if (InPos == InEnd && !RefillInput()) {
            if (InRun) emit(RunCount, LastByte);
            return;
        }
        const uint8_t* p = InPos;
        const uint8_t* const end = InEnd;
        InputChecksum += ByteSum(p, static_cast<size_t>(end - p));
        InPos = InEnd;  // the whole block is taken

        while (p < end) {
            if (InRun) {
                const uint8_t b = *p;
                if (b == LastByte && RunCount < 255) {
                    const size_t more = CountRepeats(p, end, LastByte, static_cast<size_t>(255 - RunCount));
                    RunCount += static_cast<int32_t>(more);
                    p += more;
                    continue;
                }
                emit(RunCount, LastByte);
                LastByte = b;
                if (b == kRLEMarker) emit(0, kRLEMarker);
                else PutChar(b);
                InRun = false;
                ++p;
                continue;
            }
            // Plain literals: neither the marker nor a repeat of the byte before.
            const uint8_t* q = p;
            if (*p != kRLEMarker && (*p != LastByte || FirstByte)) q = FindLiteralEnd(p, end);
            if (q > p) {
                PutBytes(p, static_cast<size_t>(q - p));
                LastByte = q[-1];
                FirstByte = false;
                p = q;
            }
            if (p == end) break;
            if (*p == kRLEMarker) {
                emit(0, kRLEMarker);
                LastByte = kRLEMarker;
            } else {  // a repeat of the last byte starts a run
                RunCount = 2;
                InRun = true;
            }
            FirstByte = false;
            ++p;
        }
    }
}

}  // namespace brevix
