#include "core/Engine.h"

#include "core/ByteSum.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "vcl/OsServices.h"

namespace brevix {

void TCompThreadSafety::ScrambleCopy(uint8_t* dst, const uint8_t* src, size_t n) {
    // Eight bytes at a time with the key pattern rotated to the current key byte.
    uint8_t pattern[8];
    for (int i = 0; i < 8; ++i) pattern[i] = KeyBytes[(KeyIndex + i) & 3];
    uint64_t mask;
    std::memcpy(&mask, pattern, 8);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, src + i, 8);
        word ^= mask;
        std::memcpy(dst + i, &word, 8);
    }
    KeyIndex = static_cast<int16_t>((KeyIndex + i) & 3);
    for (; i < n; ++i) dst[i] = Encrypt(src[i]);
}

void TCompThreadSafety::RaiseUnableToCompress() { throw EUnableToCompress(); }

bool TCompThreadSafety::RefillInput() {
    EndOfInput = true;
    if (InputRemaining <= 0) return false;
    if (InputRemaining < ReadChunk) ReadChunk = InputRemaining;
    const int64_t got = Source->Read(InBuffer.get(), ReadChunk);
    if (got <= 0) return false;
    const auto n = static_cast<int32_t>(got);
    InputRemaining -= n;
    InPos = InBuffer.get();
    InEnd = InPos + n;
    if (Progress) {
        InputDone += n;
        int32_t percentage = PercentOf(InputDone, InputDone + InputRemaining);
        Progress(percentage);
        if (percentage == -1) return false;
    }
    vcl::YieldTimeSlice(LastYield);
    EndOfInput = false;
    return true;
}

void TCompThreadSafety::FlushOutput() {
    vcl::YieldTimeSlice(LastYield);
    Dest->WriteBuffer(OutBuffer.get(), OutPos - OutBuffer.get());
    OutPos = OutBuffer.get();
}

void TCompThreadSafety::PutBlock(const uint8_t* data, size_t n) {
    while (n > 0) {
        if (OutputLimit <= 0) RaiseUnableToCompress();
        if (OutPos == OutEnd) FlushOutput();
        const size_t chunk =
            std::min({n, static_cast<size_t>(OutEnd - OutPos), static_cast<size_t>(OutputLimit)});
        if (EncryptOutput) {
            ScrambleCopy(OutPos, data, chunk);
        } else {
            std::memcpy(OutPos, data, chunk);
        }
        OutputChecksum += ByteSum(OutPos, chunk);
        OutPos += chunk;
        OutputLimit -= static_cast<int32_t>(chunk);
        OutputCount += static_cast<int32_t>(chunk);
        data += chunk;
        n -= chunk;
    }
}

// The store coder. It moves whole input blocks at a time; the bytes, sums, key
// positions, progress calls, stream writes and the output limit come out as they would
// byte by byte.
void TCompThreadSafety::CopyWithCRC() {
    for (;;) {
        if (InPos == InEnd && !RefillInput()) return;
        const size_t n = static_cast<size_t>(InEnd - InPos);
        const bool freshBlock = InPos == InBuffer.get();
        const bool outputIdle = OutPos == OutBuffer.get() || OutPos == OutEnd;
        if (freshBlock && outputIdle && static_cast<int64_t>(OutputLimit) >= static_cast<int64_t>(n)) {
            // A whole block goes out unchanged (or only scrambled): hand the input buffer
            // over as the output buffer instead of copying it.
            const uint32_t takenSum = ByteSum(InPos, n);
            InputChecksum += takenSum;
            uint32_t storedSum = takenSum;
            if (DecryptInput || EncryptOutput) {
                ScrambleCopy(InPos, InPos, n);
                storedSum = ByteSum(InPos, n);
            }
            if (OutPos == OutEnd) FlushOutput();  // the full buffer leaves as the next byte arrives
            std::swap(InBuffer, OutBuffer);
            OutPos = OutBuffer.get() + n;
            OutEnd = OutBuffer.get() + kEngineBufferSize;
            InPos = InEnd = InBuffer.get();
            OutputLimit -= static_cast<int32_t>(n);
            OutputCount += static_cast<int32_t>(n);
            OutputChecksum += storedSum;
            continue;
        }
        InputChecksum += ByteSum(InPos, n);
        if (DecryptInput) ScrambleCopy(InPos, InPos, n);
        uint8_t* block = InPos;
        InPos = InEnd;
        PutBlock(block, n);
    }
}

}  // namespace brevix
