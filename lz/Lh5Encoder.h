// Working state of the -lh5- encoder for one coding run.
//
// Matches are found in a Patricia tree over the 8,192-byte sliding dictionary, tokens
// are buffered for a block, and each block is sent with Huffman codes built from its
// exact counts.
#pragma once

#include <array>
#include <cstdint>

#include "core/Engine.h"
#include "lz/BitWriter.h"
#include "lz/Lh5BlockCoder.h"
#include "lz/Lh5Format.h"

namespace brevix::lh5 {

// Node position bit: the position still has to be passed up to the node's parent.
constexpr uint16_t LH5_PERC_FLAG = 0x8000;

constexpr int kTextSize = 2 * LH5_DICSIZ + LH5_MAXMATCH + 1;  // dictionary and look-ahead
constexpr int kTextSlack = 8;                                 // room for 8-byte reads at the end
constexpr int kFirstPosition = LH5_DICSIZ + LH5_MAXMATCH;     // text index of the first input byte
constexpr int kHashBase = 2 * LH5_DICSIZ;                     // first child-chain head
constexpr int kNodeCount = LH5_DICSIZ + 256;                  // internal nodes and roots
constexpr int kHashHeads = 32768;                             // child chains, about two per node
constexpr int kNextSize = kHashBase + kHashHeads;             // links, then the chain heads
static_assert(kNextSize <= 65536, "a chain's first node keeps its head's number in 16 bits");
constexpr int kCodeBufferSize = 16384;                         // bytes of buffered tokens per block
constexpr int kCodeBufferThreshold = kCodeBufferSize - 3 * 8;  // room for one more group of 8 matches

// Hidden: calls between its parts stay direct and can be inlined.
class __attribute__((visibility("hidden"))) Lh5Encoder {
public:
    explicit Lh5Encoder(TCodingEngine& engine) : engine_(engine), writer_(engine) {}

    void Compress();

private:
    // ---- dictionary (Lh5EncodeDictionary.cpp) ----
    void initSlide();
    // The chain that holds the child of q whose edge begins with byte b. A chain may
    // hold children of other nodes too; only the parent check decides, so the spread
    // of this function changes speed, never a result.
    // The result is the head's slot; the prev of the chain's first node holds the slot
    // as a link number (HeadLink). Loading the head by its slot and making the link from
    // it costs one instruction less than going back from the link to the slot.
    static unsigned Hash(unsigned q, unsigned b) { return (q + b * 4099) & (kHashHeads - 1); }
    static unsigned HeadLink(unsigned slot) { return slot + kHashBase; }
    int child(int q, int b);
    void LinkChild(int q, int b, int r);
    void makechild(int q, int b, int r);
    void split(int old, int pos, int matchPos, int matchLen);
    void insert_node(int pos, int& matchPos, int& matchLen, bool& differs);
    void delete_node(int pos);
    int ReadInitialText();
    int RefillText();
    int SlideText();

    // ---- tokens and blocks (Lh5Encode.cpp) ----
    void OutputCodes(unsigned s, unsigned p);  // inline below: the parse calls it for every token
    void send_block();

    TCodingEngine& engine_;

    // Text: dictionary below the current position, look-ahead above it.
    std::array<uint8_t, kTextSize + kTextSlack> slide_text{};

    // Patricia tree. Nodes 1-8191 are branch points, 8192-8447 roots, 8192-16383 leaves
    // (a leaf is the text index where its string starts), 16384 on the child chain heads.
    // Roots and leaves share numbers but not fields. The links and position of a node
    // sit together in eight bytes, since a search touches several of them at each node;
    // the chain heads (the `next` entries from 16384 on) are kept apart and dense.
    struct TreeNode {
        uint16_t parent;    // 0 when not in the tree
        uint16_t prev;      // backward link in the child chain (the head's number for the first)
        uint16_t next;      // forward link in the child chain; free list; replaced leaf's successor
        uint16_t position;  // branch point: a recent text index below it, with LH5_PERC_FLAG
    };
    std::array<TreeNode, 2 * LH5_DICSIZ + 1> lh5_node{};
    std::array<uint16_t, kNextSize - kHashBase> lh5_head{};
    // Per branch point or root: the prefix length (1 for roots) in the low byte and the
    // number of children in the high byte, which wraps harmlessly for roots, whose
    // count is never asked. Kept in 16 bits rather than two byte arrays because byte
    // stores may alias anything, and would make the compiler reload every member after
    // each count change.
    std::array<uint16_t, kNodeCount + 1> lh5_level_count_{};
    uint16_t& lh5_parent(int i) { return lh5_node[static_cast<size_t>(i)].parent; }
    uint16_t& lh5_prev(int i) { return lh5_node[static_cast<size_t>(i)].prev; }
    // A chain link may point at a head: the first element's prev is its head's number.
    uint16_t& lh5_next(int i) { return i >= kHashBase ? ChainHead(i) : NodeNext(i); }
    uint16_t& NodeNext(int i) { return lh5_node[static_cast<size_t>(i)].next; }
    uint16_t& ChainHead(unsigned link) { return lh5_head[size_t{link} - kHashBase]; }
    uint16_t& HeadAt(unsigned slot) { return lh5_head[size_t{slot}]; }
    uint16_t& lh5_position(int i) { return lh5_node[static_cast<size_t>(i)].position; }
    int lh5_level(int i) const { return lh5_level_count_[static_cast<size_t>(i)] & 0xFF; }
    int lh5_child_count(int i) const { return lh5_level_count_[static_cast<size_t>(i)] >> 8; }
    // A new branch point: its level and number of children.
    void InitBranch(int i, int level, int children) {
        lh5_level_count_[static_cast<size_t>(i)] = static_cast<uint16_t>(level | children << 8);
    }
    void AddChild(int i) { lh5_level_count_[static_cast<size_t>(i)] += 0x100; }
    void RemoveChild(int i) { lh5_level_count_[static_cast<size_t>(i)] -= 0x100; }
    int lh5_avail = 0;

    // Counts and codes of the block.
    Lh5BlockCoder block_;

    // Token buffer: groups of up to eight tokens after a flag byte (1 bit = match).
    std::array<uint8_t, kCodeBufferSize + 1> code_buf{};
    unsigned code_pos = 0;
    unsigned flag_mask = 0;
    unsigned flag_pos = 0;

    TBitWriter writer_;
};

// Buffers one token: symbol s, and for a match its position p.
inline void Lh5Encoder::OutputCodes(unsigned s, unsigned p) {
    // The buffer position in a local: byte stores could alias the member and force reloads.
    unsigned at = code_pos;
    const bool newGroup = flag_mask < 2;
    flag_mask >>= 1;
    if (newGroup) {
        flag_mask = 0x80;
        if (at >= kCodeBufferThreshold) {
            send_block();
            at = 0;
        }
        flag_pos = at;
        code_buf[at++] = 0;
    }
    code_buf[at++] = static_cast<uint8_t>(s);
    ++block_.char_freq[s];
    if (s >= 256) {
        code_buf[flag_pos] = static_cast<uint8_t>(code_buf[flag_pos] | flag_mask);
        code_buf[at++] = static_cast<uint8_t>(p >> 8);
        code_buf[at++] = static_cast<uint8_t>(p);
        ++block_.position_freq[PositionSymbol(p)];
    }
    code_pos = at;
}

}  // namespace brevix::lh5
