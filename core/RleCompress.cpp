// Run-length encoder: a run of 3 to 255 equal bytes becomes the byte, the marker and
// the run length; every marker byte of the input is escaped as marker, 0.
//
// It works on whole input blocks: spans of plain literals leave in one PutBlock, runs are
// counted by scanning. The output is the one a byte-at-a-time coder gives.
#include "core/Engine.h"
#include "core/Rle.h"
#include "core/RleScan.h"

namespace brevix {

namespace {

// State of one run of the encoder.
struct RleState {
    TCodingEngine& engine;
    bool FirstByte = true;  // no byte taken yet
    bool InRun = false;     // a run is being counted
    uint8_t LastByte = 0;   // previous byte
    int32_t RunCount = 0;   // length of the current run

    void emit(int32_t n, uint8_t value) {
        if (n == 0 || n > 2) {
            engine.PutChar(kRLEMarker);
            engine.PutChar(static_cast<uint8_t>(n));
        } else {
            for (int32_t i = 1; i < n; ++i) engine.PutChar(value);
        }
    }
    void Compress();
};

}  // namespace

void CompressRLE(TCodingEngine& engine) { RleState{engine}.Compress(); }

void RleState::Compress() {
    TCodingEngine& e = engine;
    for (;;) {
        const std::span<const uint8_t> block = e.TakeBlock();
        if (block.empty()) {
            if (InRun) emit(RunCount, LastByte);
            return;
        }
        const uint8_t* p = block.data();
        const uint8_t* const end = p + block.size();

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
                else e.PutChar(b);
                InRun = false;
                ++p;
                continue;
            }
            // Plain literals: neither the marker nor a repeat of the byte before.
            const uint8_t* q = p;
            if (*p != kRLEMarker && (*p != LastByte || FirstByte)) q = FindLiteralEnd(p, end);
            if (q > p) {
                e.PutBytes(p, static_cast<size_t>(q - p));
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
