// The coding engine: buffered byte input and output shared by every coder.
//
// Coders take bytes with GetChar and give bytes with PutChar; buffering, checksums,
// key scrambling, the output limit and progress reports all live here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include <cstring>

#include "core/ByteSum.h"
#include "core/Errors.h"
#include "core/Types.h"
#include "vcl/Streams.h"

namespace brevix {

constexpr int32_t kEngineBufferSize = 8192;

class TCodingEngine : public vcl::TObject {
public:
    // ---- state of one run (set up by TBrevix::ProcessStreams) ----
    bool EndOfInput = false;  // set when GetChar delivered no data byte
    std::unique_ptr<uint8_t[]> InBuffer;
    std::unique_ptr<uint8_t[]> OutBuffer;
    uint8_t* InEnd = nullptr;
    uint8_t* InPos = nullptr;
    uint8_t* OutEnd = nullptr;
    uint8_t* OutPos = nullptr;
    vcl::TStream* Source = nullptr;
    vcl::TStream* Dest = nullptr;
    uint32_t InputChecksum = 0;   // sum of bytes taken, before unscrambling
    uint32_t OutputChecksum = 0;  // sum of bytes stored, after scrambling
    int32_t InputRemaining = 0;
    int32_t ReadChunk = 0;
    int32_t InputDone = 0;
    int32_t OutputCount = 0;
    bool DecryptInput = false;
    bool EncryptOutput = false;
    uint8_t KeyBytes[4] = {0, 0, 0, 0};
    int16_t KeyIndex = 0;
    int32_t OutputLimit = 0;
    TShowProgressEvent Progress;
    // Set by an expander that gave up because its coded input ended long before the
    // expected size was reached; the caller reports the data as damaged.
    bool InputTruncated = false;
    // Coarse clock reading at the last yield of the time slice.
    int64_t LastYield = 0;

    // Next input byte; 0 with EndOfInput set when none can be delivered.
    inline uint8_t GetChar() {
        if (InPos == InEnd && !RefillInput()) return 0;
        uint8_t b = *InPos++;
        InputChecksum += b;
        if (DecryptInput) b = Encrypt(b);
        return b;
    }

    // Appends one byte to the output; raises EUnableToCompress once the limit is used up.
    inline void PutChar(uint8_t b) {
        if (OutputLimit <= 0) RaiseUnableToCompress();
        --OutputLimit;
        if (OutPos == OutEnd) FlushOutput();
        if (EncryptOutput) b = Encrypt(b);
        *OutPos++ = b;
        OutputChecksum += b;
        ++OutputCount;
    }

    // The same as PutChar for each of n bytes, in blocks.
    void PutBlock(const uint8_t* data, size_t n);

    // PutBlock with a fast path for short spans that fit the output buffer as they are.
    inline void PutBytes(const uint8_t* data, size_t n) {
        if (!EncryptOutput && n <= static_cast<size_t>(OutEnd - OutPos) && static_cast<int64_t>(n) <= OutputLimit) {
            std::memcpy(OutPos, data, n);
            OutputChecksum += ByteSum(OutPos, n);
            OutPos += n;
            OutputLimit -= static_cast<int32_t>(n);
            OutputCount += static_cast<int32_t>(n);
            return;
        }
        PutBlock(data, n);
    }

    // XOR with the next key byte; scrambles and unscrambles alike.
    inline uint8_t Encrypt(uint8_t b) {
        const uint8_t r = static_cast<uint8_t>(b ^ KeyBytes[KeyIndex]);
        KeyIndex = static_cast<int16_t>((KeyIndex + 1) & 3);
        return r;
    }

    // Encrypt applied to n bytes from src into dst (which may be src).
    void ScrambleCopy(uint8_t* dst, const uint8_t* src, size_t n);
    // ScrambleCopy that also adds the byte sums before and after scrambling.
    void ScrambleCopyWithSums(uint8_t* dst, const uint8_t* src, size_t n, uint32_t& sumBefore, uint32_t& sumAfter);

    // Binds the run's streams and takes fresh, empty buffers; `count` bytes may be read.
    void BindStreams(vcl::TStream& source, vcl::TStream& dest, int32_t count);

    // The store coder (both directions): the rest of the input goes to the output as it is.
    void CopyWithCRC();

    // ---- slow paths of GetChar and PutChar ----
    // Loads the next input block; false (EndOfInput left set) when none came or the
    // progress handler cancelled.
    bool RefillInput();
    // Writes the full output buffer to Dest.
    void FlushOutput();
    [[noreturn]] static void RaiseUnableToCompress();
};

}  // namespace brevix
