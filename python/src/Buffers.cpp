/*
 * Implements the streams the coders write to: fixed memory, a mere count, and a socket. Each keeps
 * its own position, and the first two also keep a size that writes push forward. A write that
 * cannot be done in full returns a short count, while an impossible seek or size throws
 * EStreamError.
 */
#include "Buffers.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace brevix::python {

int64_t FixedOutput::Read(void* buffer, int64_t n) {
    // Seek may leave the position beyond FSize, which makes the difference negative; the clamp
    // turns that into a read of 0 bytes.
    const int64_t count = std::clamp<int64_t>(FSize - FPosition, 0, std::max<int64_t>(n, 0));
    if (count > 0) std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(count));
    FPosition += count;
    return count;
}

int64_t FixedOutput::Write(const void* buffer, int64_t n) {
    // Takes only what still fits: with capacity 100 and position 90, a write of 20 copies 10 and
    // returns 10.
    const int64_t count = std::clamp<int64_t>(FCapacity - FPosition, 0, std::max<int64_t>(n, 0));
    if (count > 0) std::memcpy(FMemory + FPosition, buffer, static_cast<size_t>(count));
    FPosition += count;
    FSize = std::max(FSize, FPosition);
    return count;
}

int64_t FixedOutput::Seek(int64_t offset, vcl::TSeekOrigin origin) {
    const int64_t base = origin == vcl::soFromBeginning ? 0 : origin == vcl::soFromCurrent ? FPosition : FSize;
    const int64_t target = base + offset;
    if (target < 0 || target > FCapacity) throw vcl::EStreamError("Seek outside the output buffer");
    FPosition = target;
    return FPosition;
}

void FixedOutput::SetSize(int64_t newSize) {
    if (newSize < 0 || newSize > FCapacity) throw vcl::EStreamError("Output buffer cannot take that size");
    FSize = newSize;
    FPosition = std::min(FPosition, FSize);
}

int64_t CountingOutput::Write(const void*, int64_t n) {
    FPosition += std::max<int64_t>(n, 0);
    FSize = std::max(FSize, FPosition);
    return std::max<int64_t>(n, 0);
}

int64_t CountingOutput::Seek(int64_t offset, vcl::TSeekOrigin origin) {
    const int64_t base = origin == vcl::soFromBeginning ? 0 : origin == vcl::soFromCurrent ? FPosition : FSize;
    if (base + offset < 0) throw vcl::EStreamError("Seek before the start");
    FPosition = base + offset;
    return FPosition;
}

int64_t PipeOutput::Write(const void* buffer, int64_t n) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t total = 0;
    // One send may take only part of the data, so the loop goes on from p + total. An interrupting
    // signal just retries; any other failure leaves a short total for the caller to see.
    while (total < n) {
        const ssize_t put = ::send(FFd, p + total, static_cast<size_t>(n - total), MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        total += put;
    }
    FPosition += total;
    return total;
}

int64_t PipeOutput::Seek(int64_t offset, vcl::TSeekOrigin origin) {
    const int64_t target = origin == vcl::soFromBeginning ? offset : FPosition + offset;
    // Only seeks that stay put pass, such as offset 0 from the current position, which asks where
    // the stream is.
    if (target != FPosition || origin == vcl::soFromEnd) throw vcl::EStreamError("A pipe cannot seek");
    return FPosition;
}

}  // namespace brevix::python
