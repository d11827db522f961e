// Run-length decoder. Any byte sequence decodes; damage shows in the checksum.
//
// It works on whole input blocks: literal spans between markers leave in one PutBlock.
#include <cstring>

#include "core/Engine.h"
#include "core/Rle.h"

namespace brevix {

void ExpandRLE(TCodingEngine& e, int32_t) {
    uint8_t repeat[255];
    uint8_t LastByte = 0;
    for (;;) {
        const std::span<const uint8_t> block = e.TakeBlock();
        if (block.empty()) return;
        const uint8_t* p = block.data();
        const uint8_t* const end = p + block.size();

        while (p < end) {
            auto* marker = static_cast<const uint8_t*>(std::memchr(p, kRLEMarker, static_cast<size_t>(end - p)));
            if (marker == nullptr) marker = end;
            if (marker > p) {
                e.PutBytes(p, static_cast<size_t>(marker - p));
                LastByte = marker[-1];
                p = marker;
            }
            if (p == end) break;
            ++p;
            // The count may lie in the next block; at the end of the input it reads as 0.
            const uint8_t n = p < end ? *p++ : e.GetChar();
            if (n == 0) {
                e.PutChar(kRLEMarker);
            } else if (n > 1) {
                std::memset(repeat, LastByte, n - 1u);
                e.PutBytes(repeat, n - 1u);
            }
            LastByte = kRLEMarker;
        }
    }
}

}  // namespace brevix
