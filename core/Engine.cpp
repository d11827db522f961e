#include "core/Engine.h"

#include "core/ByteSum.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "vcl/OsServices.h"

namespace brevix {

namespace {

// The key bytes from the current key position on, repeated to fill sixteen bytes.
void KeyPattern(const uint8_t keyBytes[4], int16_t keyIndex, uint8_t pattern[16]) {
    for (int i = 0; i < 16; ++i) pattern[i] = keyBytes[(keyIndex + i) & 3];
}

}  // namespace

void TCodingEngine::ScrambleCopy(uint8_t* dst, const uint8_t* src, size_t n) {
    uint32_t before = 0, after = 0;
    ScrambleCopyWithSums(dst, src, n, before, after);
}

void TCodingEngine::ScrambleCopyWithSums(uint8_t* dst, const uint8_t* src, size_t n, uint32_t& sumBefore,
                                             uint32_t& sumAfter) {
    // Sixteen bytes at a time with the key pattern rotated to the current key byte; a
    // multiple of sixteen leaves the key position where it was.
    uint8_t pattern[16];
    KeyPattern(KeyBytes, KeyIndex, pattern);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i mask = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
    const __m128i zero = _mm_setzero_si128();
    __m128i accBefore = zero, accAfter = zero;
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i x = _mm_xor_si128(v, mask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), x);
        accBefore = _mm_add_epi64(accBefore, _mm_sad_epu8(v, zero));
        accAfter = _mm_add_epi64(accAfter, _mm_sad_epu8(x, zero));
    }
    sumBefore += static_cast<uint32_t>(_mm_cvtsi128_si64(accBefore) +
                                       _mm_cvtsi128_si64(_mm_unpackhi_epi64(accBefore, accBefore)));
    sumAfter += static_cast<uint32_t>(_mm_cvtsi128_si64(accAfter) +
                                      _mm_cvtsi128_si64(_mm_unpackhi_epi64(accAfter, accAfter)));
#endif
    for (; i < n; ++i) {
        sumBefore += src[i];
        dst[i] = Encrypt(src[i]);
        sumAfter += dst[i];
    }
}

void TCodingEngine::BindStreams(vcl::TStream& source, vcl::TStream& dest, int32_t count) {
    Source = &source;
    Dest = &dest;
    InBuffer.reset(new uint8_t[kEngineBufferSize]);
    InPos = InEnd = InBuffer.get();
    OutBuffer.reset(new uint8_t[kEngineBufferSize]);
    OutPos = OutBuffer.get();
    OutEnd = OutPos + kEngineBufferSize;
    InputRemaining = count;
    ReadChunk = kEngineBufferSize;
}

void TCodingEngine::RaiseUnableToCompress() { throw EUnableToCompress(); }

bool TCodingEngine::RefillInput() {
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

void TCodingEngine::FlushOutput() {
    vcl::YieldTimeSlice(LastYield);
    Dest->WriteBuffer(OutBuffer.get(), OutPos - OutBuffer.get());
    OutPos = OutBuffer.get();
}

void TCodingEngine::PutBlock(const uint8_t* data, size_t n) {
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
void TCodingEngine::CopyWithCRC() {
    for (;;) {
        if (InPos == InEnd && !RefillInput()) return;
        const size_t n = static_cast<size_t>(InEnd - InPos);
        const bool freshBlock = InPos == InBuffer.get();
        const bool outputIdle = OutPos == OutBuffer.get() || OutPos == OutEnd;
        if (freshBlock && outputIdle && static_cast<int64_t>(OutputLimit) >= static_cast<int64_t>(n)) {
            // A whole block goes out unchanged (or only scrambled): hand the input buffer
            // over as the output buffer instead of copying it.
            uint32_t takenSum = 0, storedSum = 0;
            if (DecryptInput || EncryptOutput) {
                ScrambleCopyWithSums(InPos, InPos, n, takenSum, storedSum);
            } else {
                takenSum = storedSum = ByteSum(InPos, n);
            }
            InputChecksum += takenSum;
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
