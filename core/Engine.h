// The coding engine: buffered byte input and output shared by every coder.
//
// Coders take input byte by byte (GetChar) or in blocks (TakeBlock, ReturnBytes) and give
// output byte by byte (PutChar) or in blocks (PutBytes, PutBlock); buffering, checksums,
// key scrambling, the output limit and progress reports all live here, out of their reach.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/ByteSum.h"
#include "core/Errors.h"
#include "core/Types.h"
#include "vcl/Streams.h"

namespace brevix {

constexpr int32_t kEngineBufferSize = 8192;

// Large tables a coder keeps from one run of an engine to the next, so that many small
// runs do not each allocate them again. The coder resets what a run reads at the start
// of that run: output never depends on an earlier run.
class TCoderState {
public:
    virtual ~TCoderState() = default;
};

// How one coding run reads, writes and reports.
struct TCodingRun {
    int32_t InputCount = 0;           // bytes that may be read from the source
    int32_t OutputLimit = INT32_MAX;  // bytes that may be written before EUnableToCompress
    bool DecryptInput = false;        // unscramble what is read
    bool EncryptOutput = false;       // scramble what is written
    int32_t Key = 0;
    TShowProgressEvent Progress;  // called after each block read; -1 cancels
};

class TCodingEngine : public vcl::TObject {
public:
    // ---- the run (the component's side) ----
    // Binds the streams and takes fresh, empty buffers.
    void Start(vcl::TStream& source, vcl::TStream& dest, const TCodingRun& run);
    // Writes what the output buffer still holds.
    void Finish();
    // Lets the buffers and streams go; the sums and counts stay readable.
    void Release() noexcept;
    bool Running() const { return FInBuffer != nullptr; }
    uint32_t InputChecksum() const { return FInputChecksum; }    // bytes taken, before unscrambling
    uint32_t OutputChecksum() const { return FOutputChecksum; }  // bytes stored, after scrambling
    int32_t OutputCount() const { return FOutputCount; }
    // Set by an expander that gave up because its coded input ended long before the
    // expected size was reached; the caller reports the data as damaged.
    bool InputTruncated() const { return FInputTruncated; }

    // ---- input (the coders' side) ----
    // Next input byte; 0 with EndOfInput() set when none can be delivered.
    inline uint8_t GetChar() {
        if (FInPos == FInEnd && !RefillInput()) return 0;
        uint8_t b = *FInPos++;
        FInputChecksum += b;
        if (FDecryptInput) b = Encrypt(b);
        return b;
    }
    // True once a read found no more data (or the progress handler cancelled).
    bool EndOfInput() const { return FEndOfInput; }
    // Up to `max` bytes of input as GetChar would deliver them, taken at once: the rest
    // of the current block, read first when the block is used up. Valid until the next
    // call to the engine; empty at the end of the input.
    std::span<const uint8_t> TakeBlock(size_t max = SIZE_MAX);
    // Gives back the last n bytes taken (read ahead and not used), all from the current
    // block: they count as never taken, for the sum and the key position too.
    void ReturnBytes(size_t n);
    void MarkInputTruncated() { FInputTruncated = true; }

    // ---- output (the coders' side) ----
    // Appends one byte to the output; raises EUnableToCompress once the limit is used up.
    inline void PutChar(uint8_t b) {
        if (FOutputLimit <= 0) RaiseUnableToCompress();
        --FOutputLimit;
        if (FOutPos == FOutEnd) FlushOutput();
        if (FEncryptOutput) b = Encrypt(b);
        *FOutPos++ = b;
        FOutputChecksum += b;
        ++FOutputCount;
    }
    // The same as PutChar for each of n bytes, in blocks.
    void PutBlock(const uint8_t* data, size_t n);
    // PutBlock with a fast path for short spans that fit the output buffer as they are.
    inline void PutBytes(const uint8_t* data, size_t n) {
        if (!FEncryptOutput && n <= static_cast<size_t>(FOutEnd - FOutPos) && static_cast<int64_t>(n) <= FOutputLimit) {
            std::memcpy(FOutPos, data, n);
            FOutputChecksum += ByteSum(FOutPos, n);
            FOutPos += n;
            FOutputLimit -= static_cast<int32_t>(n);
            FOutputCount += static_cast<int32_t>(n);
            return;
        }
        PutBlock(data, n);
    }
    // The first n bytes (1 to 8) of word, the most significant first: the same as PutChar
    // for each, in one store when the buffer has room for all eight.
    inline void PutWordBytes(uint64_t word, int n) {
        if (!FEncryptOutput && FOutEnd - FOutPos >= 8 && n <= FOutputLimit) {
            const uint64_t inOrder = __builtin_bswap64(word);
            std::memcpy(FOutPos, &inOrder, 8);  // the bytes past n are written over later
            FOutputChecksum += LeadingByteSum(word, n);
            FOutPos += n;
            FOutputLimit -= n;
            FOutputCount += n;
            return;
        }
        for (int i = 0; i < n; ++i) PutChar(static_cast<uint8_t>(word >> (56 - 8 * i)));
    }

    // The store coder (both directions): the rest of the input goes to the output as it is.
    void CopyWithCRC();

    // ---- state kept between runs (the coders' side) ----
    // Bytes the run may still read, as the caller gave them: a size hint for tables.
    int32_t InputLeft() const { return FInputRemaining; }
    // This engine's own T, made on first use and kept until the engine goes; never
    // shared with another engine.
    template <class T>
    T& KeptState() {
        static const char key = 0;  // one address per T
        for (auto& [k, state] : FKeptStates)
            if (k == &key) return static_cast<T&>(*state);
        FKeptStates.emplace_back(&key, std::make_unique<T>());
        return static_cast<T&>(*FKeptStates.back().second);
    }

private:
    // XOR with the next key byte; scrambles and unscrambles alike.
    inline uint8_t Encrypt(uint8_t b) {
        const uint8_t r = static_cast<uint8_t>(b ^ FKeyBytes[FKeyIndex]);
        FKeyIndex = static_cast<int16_t>((FKeyIndex + 1) & 3);
        return r;
    }
    // Encrypt applied to n bytes from src into dst (which may be src).
    void ScrambleCopy(uint8_t* dst, const uint8_t* src, size_t n);
    // ScrambleCopy that also adds the byte sums before and after scrambling.
    void ScrambleCopyWithSums(uint8_t* dst, const uint8_t* src, size_t n, uint32_t& sumBefore, uint32_t& sumAfter);
    // Takes n bytes of the current block in place: adds them to the input sum and, when
    // `scramble`, applies the key. Returns the sum of the bytes as they now stand.
    uint32_t TakeInPlace(uint8_t* p, size_t n, bool scramble);
    // Loads the next input block; false (EndOfInput left set) when none came or the
    // progress handler cancelled.
    bool RefillInput();
    // Writes the full output buffer to Dest.
    void FlushOutput();
    [[noreturn]] static void RaiseUnableToCompress();

    std::unique_ptr<uint8_t[]> FInBuffer;
    std::unique_ptr<uint8_t[]> FOutBuffer;
    uint8_t* FInEnd = nullptr;
    uint8_t* FInPos = nullptr;
    uint8_t* FOutEnd = nullptr;
    uint8_t* FOutPos = nullptr;
    vcl::TStream* FSource = nullptr;
    vcl::TStream* FDest = nullptr;
    bool FEndOfInput = false;
    bool FDecryptInput = false;
    bool FEncryptOutput = false;
    bool FInputTruncated = false;
    uint32_t FInputChecksum = 0;
    uint32_t FOutputChecksum = 0;
    int32_t FInputRemaining = 0;
    int32_t FReadChunk = 0;
    int32_t FInputDone = 0;
    int32_t FOutputCount = 0;
    int32_t FOutputLimit = 0;
    uint8_t FKeyBytes[4] = {0, 0, 0, 0};
    int16_t FKeyIndex = 0;
    TShowProgressEvent FProgress;
    // Coarse clock reading at the last yield of the time slice.
    int64_t FLastYield = 0;
    std::vector<std::pair<const void*, std::unique_ptr<TCoderState>>> FKeptStates;
};

// A host's way to stop a long coding run from outside it (a server whose client cancelled
// the call): checked before each input block is read and each output block is written. It
// throws to abandon the run; the exception leaves the coding call as a coder's error would,
// with every buffer released. One for the whole process, none by default.
using TInterruptCheck = void (*)();
void SetInterruptCheck(TInterruptCheck check);

class TBrevix;
// The engine a component codes with. Not part of the installed interface: for the
// library's own code and its tests.
TCodingEngine& EngineOf(TBrevix& component);
// One bare coding pass of the component (core/ProcessStreams.cpp), without the timing,
// custom method and checksum judgement DoCompress and DoExpand add around it.
int32_t ProcessStreams(TBrevix& component, vcl::TStream& dest, vcl::TStream& source, int32_t count,
                       int32_t expectedSize, TCodingMethod method, int32_t& checksum, TCProcessMode mode,
                       bool unscramble);

}  // namespace brevix
