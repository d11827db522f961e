// The input of the hash parses: a run of bytes with the window behind the current one
// and enough read ahead for the longest match, moved down as the parse goes on.
// Positions kept in match tables are absolute (input offset + kOrigin), so that an
// empty table entry (0) is always further back than the window reaches.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/Engine.h"
#include "lz/Lh5Format.h"

namespace brevix::lh5 {

constexpr uint32_t kOrigin = 1u << 16;
constexpr int kTextCapacity = 1 << 16;  // bytes held at once
constexpr int kReadSlack = 8;           // read past the last byte by word compares
constexpr int kTextAllocation = kTextCapacity + kReadSlack;

class __attribute__((visibility("hidden"))) Lh5Text {
public:
    // `storage` holds kTextAllocation bytes.
    Lh5Text(TCodingEngine& engine, uint8_t* storage) : engine_(engine), data_(storage) {}

    // What a parse keeps in locals between refills: stores into its tables could
    // otherwise alias the members and force reloads.
    struct TView {
        const uint8_t* Data;
        uint32_t Base;  // absolute position of Data[0]
        int End;        // bytes held
        int Safe;       // indexes below it need no refill
        uint32_t Absolute(int index) const { return Base + static_cast<uint32_t>(index); }
    };
    TView View() const { return {data_, base_, end_, ended_ ? end_ : end_ - LH5_MAXMATCH - 1}; }

    // Makes sure a longest match and one byte more can be read from `index`, or that
    // the input has ended; may move the text down, and then lowers `index` by as much.
    void Ensure(int& index) {
        if (index + LH5_MAXMATCH + 1 > end_ && !ended_) Refill(index);
    }

private:
    void Refill(int& index) {
        if (end_ == kTextCapacity) {
            // Keep the window behind `index`.
            const int shift = index - LH5_DICSIZ;
            std::memmove(data_, data_ + shift, static_cast<size_t>(end_ - shift));
            base_ += static_cast<uint32_t>(shift);
            end_ -= shift;
            index -= shift;
        }
        while (end_ < kTextCapacity) {
            const std::span<const uint8_t> block = engine_.TakeBlock(static_cast<size_t>(kTextCapacity - end_));
            if (block.empty()) {
                ended_ = true;
                break;
            }
            std::memcpy(data_ + end_, block.data(), block.size());
            end_ += static_cast<int>(block.size());
        }
        // Word compares may look past the last byte: what they find there is this run's.
        std::memset(data_ + end_, 0, kReadSlack);
    }

    TCodingEngine& engine_;
    uint8_t* data_;
    uint32_t base_ = kOrigin;
    int end_ = 0;
    bool ended_ = false;
};

// Length of the common prefix of a and b, up to `limit`; reads whole words up to
// seven bytes past `limit`.
inline unsigned MatchLength(const uint8_t* a, const uint8_t* b, unsigned limit) {
    unsigned n = 0;
    while (n < limit) {
        uint64_t x, y;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        const uint64_t diff = x ^ y;
        if (diff != 0) return std::min(limit, n + static_cast<unsigned>(std::countr_zero(diff)) / 8);
        n += 8;
    }
    return limit;
}

inline uint32_t Read32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

}  // namespace brevix::lh5
