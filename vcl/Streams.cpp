/*
 * Builds exact-length transfers, size measurement and copying on the virtual Read, Write and Seek,
 * and implements the streams held in memory. TCustomMemoryStream works from a pointer, a size and
 * a position; TMemoryStream owns the buffer behind that pointer and has to call SetPointer
 * whenever the buffer or the size changes.
 */
#include "vcl/Streams.h"

#include <algorithm>
#include <cstring>

namespace vcl {

int64_t TStream::Size() {
    // The position is saved first because finding the end moves it.
    const int64_t pos = Seek(0, soFromCurrent);
    const int64_t end = Seek(0, soFromEnd);
    Seek(pos, soFromBeginning);
    return end;
}

void TStream::SetSize(int64_t) { throw EStreamError("Stream size cannot be changed"); }

void TStream::ReadBuffer(void* buffer, int64_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        const int64_t got = Read(p, n);
        // A result of 0 has to end the loop, since n would otherwise never shrink. Bytes read
        // before the failure stay consumed.
        if (got <= 0) throw EReadError();
        p += got;
        n -= got;
    }
}

void TStream::WriteBuffer(const void* buffer, int64_t n) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (n > 0) {
        const int64_t put = Write(p, n);
        if (put <= 0) throw EWriteError();
        p += put;
        n -= put;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t n) {
    if (n == 0) {
        source.SetPosition(0);
        n = source.Size();
    }
    constexpr int64_t kChunk = 64 * 1024;
    // The buffer never exceeds one chunk: 150000 bytes go through as 65536, 65536 and 18928. The
    // lower bound of 1 keeps a negative n from becoming a huge allocation; the loop then copies
    // nothing.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[static_cast<size_t>(std::min(std::max<int64_t>(n, 1), kChunk))]);
    int64_t copied = 0;
    while (copied < n) {
        const int64_t chunk = std::min(kChunk, n - copied);
        source.ReadBuffer(buffer.get(), chunk);
        WriteBuffer(buffer.get(), chunk);
        copied += chunk;
    }
    return copied;
}

// ---- TCustomMemoryStream ----

void TCustomMemoryStream::SetPointer(const void* memory, int64_t size) {
    FMemory = static_cast<const uint8_t*>(memory);
    FSize = size;
}

int64_t TCustomMemoryStream::Read(void* buffer, int64_t n) {
    // Seek may leave the position past the end, which would make the count below negative.
    if (n <= 0 || FPosition >= FSize) return 0;
    const int64_t count = std::min(n, FSize - FPosition);
    std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(count));
    FPosition += count;
    return count;
}

int64_t TCustomMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    if (origin == soFromCurrent) base = FPosition;
    if (origin == soFromEnd) base = FSize;
    const int64_t target = base + offset;
    // Only the lower side is limited. With a size of 10, offset -4 from the end gives 6, and
    // offset 5 gives 15, which is accepted.
    if (target < 0) throw EStreamError("Seek before the start of a memory stream");
    FPosition = target;
    return FPosition;
}

// ---- TMemoryStream ----

void TMemoryStream::Grow(int64_t needed) {
    if (needed <= FCapacity) return;
    // Growing by half keeps repeated small writes from reallocating each time. A first write of 10
    // bytes reserves 8192; needing 8193 then gives 12288, while needing 20000 gives exactly 20000.
    int64_t capacity = std::max<int64_t>(FCapacity + FCapacity / 2, 8192);
    capacity = std::max(capacity, needed);
    Reserve(capacity);
}

void TMemoryStream::Reserve(int64_t n) {
    if (n <= FCapacity) return;
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[static_cast<size_t>(n)]);
    if (FSize > 0) std::memcpy(bigger.get(), FBuffer.get(), static_cast<size_t>(FSize));
    FBuffer = std::move(bigger);
    FCapacity = n;
    // The old block is gone by now, so the base class must be given the new address. Pointers
    // obtained earlier from Memory() are no longer valid.
    SetPointer(FBuffer.get(), FSize);
}

int64_t TMemoryStream::Write(const void* buffer, int64_t n) {
    if (n <= 0) return 0;
    const int64_t end = FPosition + n;
    if (end > FCapacity) Grow(end);
    // Fills the gap left by seeking past the end, as new buffer space is uninitialised: with size
    // 10 and position 15, bytes 10 to 14 become zero. This must follow Grow, which supplies the
    // room.
    if (FPosition > FSize) std::memset(FBuffer.get() + FSize, 0, static_cast<size_t>(FPosition - FSize));
    std::memcpy(FBuffer.get() + FPosition, buffer, static_cast<size_t>(n));
    FPosition = end;
    if (end > FSize) FSize = end;
    SetPointer(FBuffer.get(), FSize);
    return n;
}

void TMemoryStream::SetSize(int64_t newSize) {
    if (newSize < 0) throw EStreamError("Negative memory stream size");
    if (newSize > FCapacity) Reserve(newSize);
    // Shrinking keeps the buffer, so old bytes could reappear here without the fill.
    if (newSize > FSize) std::memset(FBuffer.get() + FSize, 0, static_cast<size_t>(newSize - FSize));
    FSize = newSize;
    SetPointer(FBuffer.get(), FSize);
    if (FPosition > newSize) FPosition = newSize;
}

void TMemoryStream::Clear() {
    FBuffer.reset();
    FCapacity = 0;
    FPosition = 0;
    SetPointer(nullptr, 0);
}

}  // namespace vcl
