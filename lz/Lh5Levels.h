// The -lh5- parses beside the reference one, and the state each keeps in an engine.
// All of them write the same format through Lh5TokenBlock.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/Engine.h"
#include "lz/Lh5Text.h"
#include "lz/Lh5TokenBlock.h"

namespace brevix::lh5 {

// Most bits of a hash table index, and fewest (small inputs clear small tables).
constexpr int kMaxHashBits = 15;
constexpr int kMinHashBits = 10;
constexpr int kThreeByteBits = 14;

// Hash tables, chain links, text and tokens of the hash parses.
struct __attribute__((visibility("hidden"))) Lh5HashState : TCoderState {
    explicit Lh5HashState(unsigned blockTokens = kQuickBlockTokens) : blockTokens(blockTokens) {}
    std::unique_ptr<uint32_t[]> head{new uint32_t[size_t{1} << kMaxHashBits]};
    std::unique_ptr<uint32_t[]> chain{new uint32_t[LH5_DICSIZ]};                   // previous position of the same hash
    std::unique_ptr<uint32_t[]> head3{new uint32_t[size_t{1} << kThreeByteBits]};  // beside four-byte chains
    std::unique_ptr<uint8_t[]> text{new uint8_t[kTextAllocation]()};
    unsigned blockTokens;
    std::unique_ptr<uint32_t[]> tokens{new uint32_t[blockTokens]};
    std::span<uint32_t> Tokens() { return {tokens.get(), blockTokens}; }
};

// What the optimal parse adds: the matches and prices of one block.
struct __attribute__((visibility("hidden"))) Lh5OptimalState : Lh5HashState {
    Lh5OptimalState() : Lh5HashState(kMaxBlockTokens) {}
    std::vector<uint8_t> bytes;        // the block's input
    std::vector<uint32_t> firstMatch;  // per position: index of its first match
    std::vector<uint32_t> matches;     // length << 16 | distance, by rising length
    std::vector<uint32_t> cost;        // bits from a position to the block's end
    std::vector<uint32_t> choice;      // the token taken at a position: length << 16 | distance
};

void CompressFastest(TCodingEngine& engine, Lh5HashState& state);
void CompressFast(TCodingEngine& engine, Lh5HashState& state);
void CompressNormal(TCodingEngine& engine, Lh5HashState& state);
void CompressMax(TCodingEngine& engine, Lh5OptimalState& state);

// Bits of a hash index for a run of `inputSize` bytes.
inline int HashBits(int32_t inputSize) {
    int bits = kMinHashBits;
    while (bits < kMaxHashBits && (int32_t{1} << bits) < inputSize) ++bits;
    return bits;
}

}  // namespace brevix::lh5
