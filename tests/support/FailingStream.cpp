/*
 * Counts each write, then either raises or trims the request to the room left before passing it to
 * the memory stream.
 */
#include "support/FailingStream.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace brevix::test {

FailingStream FailingStream::WithCapacity(int64_t capacity) { return FailingStream(capacity, 0); }

FailingStream FailingStream::ThrowingAtWrite(int writeNumber) {
    return FailingStream(std::numeric_limits<int64_t>::max(), writeNumber);
}

int64_t FailingStream::Write(const void* buffer, int64_t n) {
    if (++FWrites == FThrowAt) throw std::runtime_error("device failed");
    // Clamping at 0 covers a position already past the capacity: capacity 10 at position 12 gives
    // room 0, not -2.
    const int64_t room = std::max<int64_t>(FCapacity - Position(), 0);
    return vcl::TMemoryStream::Write(buffer, std::min(n, room));
}

}  // namespace brevix::test
