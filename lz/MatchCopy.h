// The match copy of the LZ decoders, whose windows differ only in size and in how
// their output reaches the engine.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brevix {

// Bytes a match copy moves at once. A window needs this much room behind the last
// byte a match can write past its end.
constexpr unsigned kMatchCopyStep = 8;

// Copies a match from `distance` bytes back to window index r of a window of
// kWindowSize bytes (a power of two), byte by byte in effect, so that a match may
// repeat what it has just written. When the window fills, handOver(end) gives its bytes
// up to `end` to the engine, and the window's output starts again at end's place in it.
// `r` moves on as the bytes are written, so that after a failing hand-over the last
// one does not hand the same bytes over again.
template <unsigned kWindowSize, typename HandOver>
inline void CopyMatchInWindow(uint8_t* text, unsigned& r, unsigned distance, unsigned length, HandOver&& handOver) {
    constexpr unsigned kMask = kWindowSize - 1;
    unsigned from = (r - distance) & kMask;
    if (from + length <= kWindowSize) {
        // The destination may run past the window's end into the room behind it; the
        // source cannot reach what lands there before it is written.
        uint8_t* const to = text + r;
        const uint8_t* const src = text + from;
        if (distance >= kMatchCopyStep) {
            // Whole steps, the last one running past the match: the window bytes it
            // overwrites there are still history that later matches may read, so they
            // are put back.
            uint64_t kept;
            std::memcpy(&kept, to + length, kMatchCopyStep);
            for (unsigned i = 0; i < length; i += kMatchCopyStep) {
                uint64_t step;
                std::memcpy(&step, src + i, kMatchCopyStep);
                std::memcpy(to + i, &step, kMatchCopyStep);
            }
            std::memcpy(to + length, &kept, kMatchCopyStep);
        } else {
            for (unsigned i = 0; i < length; ++i) to[i] = src[i];
        }
        r += length;
    } else {
        for (unsigned i = 0; i < length; ++i) {
            text[r] = text[from];
            from = (from + 1) & kMask;
            if (++r == kWindowSize) {
                handOver(r);
                r = 0;
            }
        }
    }
    if (r >= kWindowSize) {
        // Bytes written past the end belong at the window's start.
        handOver(r);
        if (r > kWindowSize) std::copy(text + kWindowSize, text + r, text);
        r -= kWindowSize;
    }
}

}  // namespace brevix
