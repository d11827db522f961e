// A hash-chain match finder over the LZH window, for the compressors that give up the
// reference dictionary's exact choice of match for speed or for a better parse.
//
// The input lies in one buffer that slides: 60 spaces stand before the data, as they
// stand before the window's first data position, so that matches may start in them as
// the expander sees them. Positions count from the start of the run and never wrap;
// the chain of a hash of the next 3 or 4 bytes links each position to the previous one
// with the same hash, and a position more than a window back is no longer a candidate.
// Hashing 4 bytes keeps the candidates that match only 3 out of the chains: a short
// search finds longer matches, but a parse that prices every length loses some.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "core/Engine.h"
#include "lz/LzhCode.h"

namespace brevix::lzh {

// A match as the finder reports it: length 0 for none.
struct LzhMatch {
    unsigned length = 0;
    unsigned distance = 0;  // 1 names the byte just before
};

// kHashBytes: 3 or 4.
template <int kHashBytes>
class LzhChainFinder {
public:
    // The farthest a match may reach back: the whole window, which the expander keeps.
    static constexpr unsigned kMaxDistance = LZH_WINDOW;
    // The first data position. The spaces before it take the 60 positions below, and
    // no position lies within a window of 0, which stands for "none".
    static constexpr uint32_t kDataStart = 2 * kMaxDistance;
    static constexpr uint32_t kFirstSpace = kDataStart - LZH_MAX_MATCH;
    // Bytes of the buffer: the window behind the position coded, and blocks of input ahead.
    static constexpr unsigned kBufferSize = 32768;
    // Read room behind the last byte: comparisons and hashes load whole words there.
    static constexpr unsigned kSlack = 72;
    static constexpr int kHashBits = 13;

    explicit LzhChainFinder(TCodingEngine& engine)
        : engine_(engine),
          buffer_(std::make_unique_for_overwrite<uint8_t[]>(kBufferSize + kSlack)),
          head_(std::make_unique<uint32_t[]>(size_t{1} << kHashBits)),
          prev_(std::make_unique<uint16_t[]>(kMaxDistance)) {
        // Bytes past the data are read only once the input has ended, when they are zeroed.
        std::memset(buffer_.get(), kWindowFill, kDataStart - base_);
    }

    // Makes the bytes from `at` on readable, at least `ahead` of them unless the input
    // ends first; returns how many are. Positions more than a window before `keep` may
    // leave the buffer.
    unsigned Ensure(uint32_t at, unsigned ahead, uint32_t keep) {
        while (end_ - at < ahead && !ended_) Refill(keep);
        return end_ - at;
    }
    unsigned Ensure(uint32_t at, unsigned ahead) { return Ensure(at, ahead, at); }

    const uint8_t* At(uint32_t position) const { return buffer_.get() + (position - base_); }
    // One past the last position with data, so far.
    uint32_t End() const { return end_; }

    // Links positions from `from` to `to` (exclusive) into their chains; positions go in
    // in increasing order, each after the searches at it. A position without the bytes
    // its hash reads stays out.
    void InsertRange(uint32_t from, uint32_t to) {
        // Locals: the stores into the tables could otherwise be taken to change them.
        const uint8_t* const text = buffer_.get();
        const uint32_t base = base_;
        uint32_t* const head = head_.get();
        uint16_t* const prev = prev_.get();
        to = std::min(to, end_ - (kHashBytes - 1));
        for (uint32_t p = from; p < to; ++p) {
            uint32_t& newest = head[Hash(text + (p - base))];
            // A gap beyond the window is cut to 16 bits: the chain then leads wherever
            // (the comparisons check every candidate) or out of the window, and ends.
            prev[p % kMaxDistance] = static_cast<uint16_t>(p - newest);
            newest = p;
        }
    }
    void Insert(uint32_t position) { InsertRange(position, position + 1); }

    // The longest match at `position` of at most maxLength bytes (3 or more), from the
    // newest `chain` positions with its hash: of equal lengths the nearest. The search
    // stops at `enough` bytes.
    LzhMatch Longest(uint32_t position, unsigned maxLength, unsigned chain, unsigned enough) const {
        LzhMatch best;
        best.length = 2;  // only longer matches count
        ForEachLonger(position, maxLength, chain, [&](unsigned length, unsigned distance) {
            best = {length, distance};
            return length < enough;
        });
        if (best.length < 3) best.length = 0;
        return best;
    }

    // Walks the chain of `position` from the newest candidate and calls
    // found(length, distance) for each match longer than any before it (3 bytes or
    // more, at most maxLength), until `chain` candidates are seen or found() returns
    // false. Lengths rise along the calls and each distance is the nearest for its length.
    template <typename Found>
    void ForEachLonger(uint32_t position, unsigned maxLength, unsigned chain, Found&& found) const {
        if (maxLength < 3) return;
        const uint8_t* const key = At(position);
        unsigned bestLength = 2;
        const uint8_t* const text = buffer_.get();
        const uint32_t base = base_;
        const uint16_t* const prev = prev_.get();
        uint32_t candidate = head_[Hash(key)];
        // A chain may lead through positions of other hashes (which fail the comparison)
        // and ends at a gap that leaves the window.
        while (position - candidate - 1 < kMaxDistance) {
            const uint8_t* const there = text + (candidate - base);
            // A candidate must beat the best so far: its byte there is tested first.
            if (there[bestLength] == key[bestLength]) {
                const unsigned length = CommonLength(key, there, maxLength);
                if (length > bestLength) {
                    bestLength = length;
                    if (!found(length, position - candidate) || length >= maxLength) return;
                }
            }
            if (--chain == 0) return;
            candidate -= prev[candidate % kMaxDistance];
        }
    }

private:
    static uint32_t Hash(const uint8_t* at) {
        static_assert(kHashBytes == 3 || kHashBytes == 4);
        uint32_t v;
        std::memcpy(&v, at, 4);
        if (kHashBytes == 3) v &= 0xFFFFFF;  // the first three bytes in memory
        return (v * 2654435761u) >> (32 - kHashBits);
    }

    // The number of equal bytes at a and b, at most maxLength; both may be read up to a
    // word past it.
    static unsigned CommonLength(const uint8_t* a, const uint8_t* b, unsigned maxLength) {
        unsigned i = 0;
        for (;;) {
            uint64_t x;
            uint64_t y;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            if (x != y) return std::min(maxLength, i + (static_cast<unsigned>(std::countr_zero(x ^ y)) >> 3));
            i += 8;
            if (i >= maxLength) return maxLength;
        }
    }

    // Takes the engine's next block into the buffer, first moving out what lies more than
    // a window before `keep` when room runs short. The parses ask for far less than the
    // buffer beyond that window, so there is always room for some of the block.
    void Refill(uint32_t keep) {
        unsigned used = end_ - base_;
        const uint32_t from = keep - kMaxDistance - 1;
        if (kBufferSize - used < kMinBlock && keep > base_ + kMaxDistance + 1) {
            const unsigned drop = from - base_;
            std::memmove(buffer_.get(), buffer_.get() + drop, used - drop);
            base_ = from;
            used -= drop;
        }
        const std::span<const uint8_t> block = engine_.TakeBlock(kBufferSize - used);
        if (block.empty()) {
            ended_ = true;
            // Words read behind the data must read the same bytes on every run.
            std::memset(buffer_.get() + used, 0, kSlack);
            return;
        }
        std::memcpy(buffer_.get() + used, block.data(), block.size());
        end_ += static_cast<uint32_t>(block.size());
    }

    // The least room a refill asks for before it slides the buffer.
    static constexpr unsigned kMinBlock = 4096;

    TCodingEngine& engine_;
    std::unique_ptr<uint8_t[]> buffer_;
    std::unique_ptr<uint32_t[]> head_;  // the newest position of each hash, 0 for none
    // For each position (modulo the window), how far back the previous one of its chain
    // lies, up to 0xFFFF.
    std::unique_ptr<uint16_t[]> prev_;
    uint32_t base_ = kFirstSpace - 4;  // the position of the buffer's first byte
    uint32_t end_ = kDataStart;
    bool ended_ = false;
};

}  // namespace brevix::lzh
