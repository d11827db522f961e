// Hash chains of recent positions for the -lh5- parses: a head per hash of the first
// three or four bytes and, per window position, the position before it with the same
// hash. Hashing four bytes leaves three-byte matches out but keeps the chains short.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lz/Lh5Levels.h"

namespace brevix::lh5 {

constexpr unsigned kChainMask = LH5_DICSIZ - 1;

constexpr uint32_t kHashMultiplier = 0x9E3779B1u;
inline uint32_t Hash5(const uint8_t* p, int bits) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return static_cast<uint32_t>(((v << 24) * 0xCF1BBCDCB7A56463ull) >> (64 - bits));
}

// FourBytes hashes four bytes instead of three; ThreeBytes (beside four-byte chains) also
// keeps the latest position of each three-byte hash, for the matches the chains leave out.
// Both are fixed per parse, so each parse's insert carries only the work it uses.
template <bool FourBytes, bool ThreeBytes = false>
class __attribute__((visibility("hidden"))) Lh5HashTables {
public:
    // Clears the heads this run uses. The links need no clearing: a chain is followed
    // only from positions this run entered, and every link of such a position is set.
    Lh5HashTables(Lh5HashState& state, int bits)
        : head_(state.head.get()),
          chain_(state.chain.get()),
          head3_(state.head3.get()),
          bits_(bits),
          bits3_(std::min(bits, kThreeByteBits)) {
        std::fill_n(head_, size_t{1} << bits, 0u);
        if constexpr (ThreeBytes) std::fill_n(head3_, size_t{1} << bits3_, 0u);
    }
    // Enters the position and returns the most recent one with the same hash; LastOfThree
    // is kept only for a position that will be searched.
    uint32_t Insert(const uint8_t* p, uint32_t absolute, bool searched = true) {
        const uint32_t word = Read32(p);
        uint32_t& slot = head_[(FourBytes ? word : word << 8) * kHashMultiplier >> (32 - bits_)];
        const uint32_t last = slot;
        chain_[absolute & kChainMask] = last;
        slot = absolute;
        if constexpr (ThreeBytes) {
            uint32_t& slot3 = head3_[(word << 8) * kHashMultiplier >> (32 - bits3_)];
            if (searched) last3_ = slot3;
            slot3 = absolute;
        }
        return last;
    }
    // The latest position before the last one entered with the same three-byte hash.
    uint32_t LastOfThree() const { return last3_; }
    // The position entered before this one with the same hash. Valid while `absolute`
    // is within the window: a link is overwritten only a whole window later.
    uint32_t Previous(uint32_t absolute) const { return chain_[absolute & kChainMask]; }

private:
    uint32_t* head_;
    uint32_t* chain_;
    uint32_t* head3_;
    uint32_t last3_ = 0;
    int bits_;
    int bits3_;
};

}  // namespace brevix::lh5
