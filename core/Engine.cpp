/*
 * Moves bytes from a source stream to a destination through two fixed-size buffers, keeping sums,
 * counts, the key position and the output limit in step. Start binds a run; the coders then take
 * input, which RefillInput loads a block at a time, and put output, which FlushOutput writes when
 * a byte arrives at a full buffer. Finish writes the remainder and must come before Release, which
 * drops the buffers. Input and output share one key position, so each scrambled byte moves it for
 * both.
 */
#include "core/Engine.h"

#include "core/ByteSum.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "vcl/OsServices.h"

namespace brevix {

namespace {

std::atomic<TInterruptCheck> interruptCheck{nullptr};

inline void CheckInterrupt() {
    // The pointer is loaded once, so a concurrent SetInterruptCheck can't turn it null between the
    // test and the call.
    if (const TInterruptCheck check = interruptCheck.load(std::memory_order_relaxed)) check();
}

// The key bytes from the current key position on, repeated to fill sixteen bytes.
void KeyPattern(const uint8_t keyBytes[4], int16_t keyIndex, uint8_t pattern[16]) {
    // The mask wraps the index: from key position 2 the pattern runs 2, 3, 0, 1, 2 and so on.
    for (int i = 0; i < 16; ++i) pattern[i] = keyBytes[(keyIndex + i) & 3];
}

}  // namespace

void SetInterruptCheck(TInterruptCheck check) { interruptCheck.store(check, std::memory_order_relaxed); }

void TCodingEngine::ScrambleCopy(uint8_t* dst, const uint8_t* src, size_t n) {
    uint32_t before = 0, after = 0;
    ScrambleCopyWithSums(dst, src, n, before, after);
}

void TCodingEngine::ScrambleCopyWithSums(uint8_t* dst, const uint8_t* src, size_t n, uint32_t& sumBefore,
                                         uint32_t& sumAfter) {
    // Sixteen bytes at a time with the key pattern rotated to the current key byte; a
    // multiple of sixteen leaves the key position where it was.
    uint8_t pattern[16];
    KeyPattern(FKeyBytes, FKeyIndex, pattern);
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
    sumAfter +=
        static_cast<uint32_t>(_mm_cvtsi128_si64(accAfter) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(accAfter, accAfter)));
#endif
    // Handles the tail left by the vector loop, or everything without SSE2. Encrypt advances
    // FKeyIndex here, leaving it moved by n modulo 4.
    for (; i < n; ++i) {
        // This sum has to be taken before the store, because dst may be src.
        sumBefore += src[i];
        dst[i] = Encrypt(src[i]);
        sumAfter += dst[i];
    }
}

void TCodingEngine::Start(vcl::TStream& source, vcl::TStream& dest, const TCodingRun& run) {
    FSource = &source;
    FDest = &dest;
    FInBuffer.reset(new uint8_t[kEngineBufferSize]);
    // Equal pointers mean an empty block, so the first read goes to RefillInput.
    FInPos = FInEnd = FInBuffer.get();
    FOutBuffer.reset(new uint8_t[kEngineBufferSize]);
    FOutPos = FOutBuffer.get();
    FOutEnd = FOutPos + kEngineBufferSize;
    FInputRemaining = run.InputCount;
    FReadChunk = kEngineBufferSize;
    FEndOfInput = false;
    FInputChecksum = FOutputChecksum = 0;
    FInputDone = 0;
    FOutputCount = 0;
    FOutputLimit = run.OutputLimit;
    FEncryptOutput = run.EncryptOutput;
    FDecryptInput = run.DecryptInput;
    const auto key = static_cast<uint32_t>(run.Key);
    // The lowest byte of the key comes first: 0x11223344 is applied as 0x44, 0x33, 0x22, 0x11.
    for (int i = 0; i < 4; ++i) FKeyBytes[i] = static_cast<uint8_t>(key >> (8 * i));
    FKeyIndex = 0;
    FInputTruncated = false;
    FProgress = run.Progress;
}

void TCodingEngine::Finish() {
    if (FOutPos > FOutBuffer.get()) FDest->WriteBuffer(FOutBuffer.get(), FOutPos - FOutBuffer.get());
    FOutPos = FOutBuffer.get();
}

void TCodingEngine::Release() noexcept {
    // A null FInBuffer is what makes Running() false. A second call does nothing more, which
    // ProcessStreams needs: its scope guard releases again after the normal release.
    FInBuffer.reset();
    FOutBuffer.reset();
    FInPos = FInEnd = FOutPos = FOutEnd = nullptr;
    FSource = FDest = nullptr;
    FProgress = nullptr;
}

uint32_t TCodingEngine::TakeInPlace(uint8_t* p, size_t n, bool scramble) {
    if (!scramble) {
        const uint32_t sum = ByteSum(p, n);
        FInputChecksum += sum;
        return sum;
    }
    uint32_t after = 0;
    // Passing FInputChecksum as the first sum adds the bytes as they were read, before the key
    // changes them.
    ScrambleCopyWithSums(p, p, n, FInputChecksum, after);
    return after;
}

std::span<const uint8_t> TCodingEngine::TakeBlock(size_t max) {
    // A cancelled refill leaves its block in place with FEndOfInput set: that ends the input.
    if (FEndOfInput || (FInPos == FInEnd && !RefillInput())) return {};
    uint8_t* const p = FInPos;
    const size_t n = std::min(max, static_cast<size_t>(FInEnd - p));
    // Unscrambling overwrites the input buffer itself, which is why ReturnBytes has to scramble
    // the bytes again.
    TakeInPlace(p, n, FDecryptInput);
    FInPos += n;
    return {p, n};
}

void TCodingEngine::ReturnBytes(size_t n) {
    FInPos -= n;
    if (FDecryptInput) {
        // Back to the stored bytes, from the key position the first of them had.
        FKeyIndex = static_cast<int16_t>((FKeyIndex - static_cast<int>(n & 3)) & 3);
        ScrambleCopy(FInPos, FInPos, n);
        // ScrambleCopy has just moved the key position forward by n, so it is set back a second
        // time.
        FKeyIndex = static_cast<int16_t>((FKeyIndex - static_cast<int>(n & 3)) & 3);
    }
    FInputChecksum -= ByteSum(FInPos, n);
}

void TCodingEngine::RaiseUnableToCompress() { throw EUnableToCompress(); }

bool TCodingEngine::RefillInput() {
    // Set first, so that every early return, and an exception from the check or the read, leaves
    // the input ended; only a completed refill clears it.
    FEndOfInput = true;
    if (FInputRemaining <= 0) return false;
    CheckInterrupt();
    // With 20000 bytes to read, the chunks are 8192, 8192 and 3616.
    if (FInputRemaining < FReadChunk) FReadChunk = FInputRemaining;
    const int64_t got = FSource->Read(FInBuffer.get(), FReadChunk);
    // A source that runs out before InputCount ends the input quietly rather than raising an
    // error.
    if (got <= 0) return false;
    const auto n = static_cast<int32_t>(got);
    FInputRemaining -= n;
    FInPos = FInBuffer.get();
    FInEnd = FInPos + n;
    if (FProgress) {
        FInputDone += n;
        // Done plus remaining is the run's InputCount, so the total stays constant between calls.
        int32_t percentage = PercentOf(FInputDone, FInputDone + FInputRemaining);
        FProgress(percentage);
        if (percentage == -1) return false;
    }
    vcl::YieldTimeSlice(FLastYield);
    FEndOfInput = false;
    return true;
}

void TCodingEngine::FlushOutput() {
    CheckInterrupt();
    vcl::YieldTimeSlice(FLastYield);
    FDest->WriteBuffer(FOutBuffer.get(), FOutPos - FOutBuffer.get());
    FOutPos = FOutBuffer.get();
}

void TCodingEngine::PutBlock(const uint8_t* data, size_t n) {
    while (n > 0) {
        // Tested on each pass, so bytes within the limit are stored before the raise: with 10 left
        // and 15 given, ten go in and the second pass throws.
        if (FOutputLimit <= 0) RaiseUnableToCompress();
        if (FOutPos == FOutEnd) FlushOutput();
        const size_t chunk = std::min({n, static_cast<size_t>(FOutEnd - FOutPos), static_cast<size_t>(FOutputLimit)});
        if (FEncryptOutput) {
            ScrambleCopy(FOutPos, data, chunk);
        } else {
            std::memcpy(FOutPos, data, chunk);
        }
        // Summed from the buffer rather than from data, so the sum covers the scrambled bytes.
        FOutputChecksum += ByteSum(FOutPos, chunk);
        FOutPos += chunk;
        FOutputLimit -= static_cast<int32_t>(chunk);
        FOutputCount += static_cast<int32_t>(chunk);
        data += chunk;
        n -= chunk;
    }
}

// The store coder. It moves whole input blocks at a time; the bytes, sums, key
// positions, progress calls, stream writes and the output limit come out as they would
// byte by byte.
void TCodingEngine::CopyWithCRC() {
    for (;;) {
        if (FInPos == FInEnd && !RefillInput()) return;
        const size_t n = static_cast<size_t>(FInEnd - FInPos);
        const bool freshBlock = FInPos == FInBuffer.get();
        // A partly filled output buffer rules out the swap, since its bytes must leave ahead of
        // this block.
        const bool outputIdle = FOutPos == FOutBuffer.get() || FOutPos == FOutEnd;
        if (freshBlock && outputIdle && static_cast<int64_t>(FOutputLimit) >= static_cast<int64_t>(n)) {
            // A whole block goes out unchanged (or only scrambled): hand the input buffer
            // over as the output buffer instead of copying it.
            const uint32_t storedSum = TakeInPlace(FInPos, n, FDecryptInput || FEncryptOutput);
            if (FOutPos == FOutEnd) FlushOutput();  // the full buffer leaves as the next byte arrives
            std::swap(FInBuffer, FOutBuffer);
            // A full block leaves FOutPos at FOutEnd, which lets the next block swap too; a
            // shorter one stays buffered for later output or Finish.
            FOutPos = FOutBuffer.get() + n;
            FOutEnd = FOutBuffer.get() + kEngineBufferSize;
            FInPos = FInEnd = FInBuffer.get();
            FOutputLimit -= static_cast<int32_t>(n);
            FOutputCount += static_cast<int32_t>(n);
            FOutputChecksum += storedSum;
            continue;
        }
        // Only unscrambling happens here; PutBlock applies the output key and raises at the exact
        // byte where the limit runs out.
        TakeInPlace(FInPos, n, FDecryptInput);
        uint8_t* block = FInPos;
        FInPos = FInEnd;
        PutBlock(block, n);
    }
}

}  // namespace brevix
