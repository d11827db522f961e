// The adaptive Huffman tree shared by both directions, and the working arrays.
#include <algorithm>
#include <cstring>

#include "lz/LzhState.h"

namespace brevix::lzh {

namespace {

// Zero-filled, so that window bytes no data has reached yet compare the same way on
// every run.
template <typename T>
std::unique_ptr<T[]> Zeroed(int n) {
    return std::unique_ptr<T[]>(new T[static_cast<size_t>(n)]());
}

}  // namespace

void LzhState::AllocateWindowAndHuffman() {
    lzh_text = Zeroed<uint8_t>(kTextSize + kMatchCopyStep);
    huff_freq = Zeroed<uint16_t>(kFreqSize);
    huff_parent = Zeroed<int16_t>(kHuffParentSize);
    huff_son = Zeroed<int16_t>(kSonSize);
    huff_pairs = Zeroed<uint16_t>(kPairsSize);
}

void LzhState::AllocateMatchTrees() {
    lzh_links = Zeroed<uint16_t>(kLinkCount);
    lzh_slot = Zeroed<uint16_t>(kSlotCount);
}

void LzhState::FillWindow() { std::memset(lzh_text.get(), kWindowFill, kStartPosition); }

void LzhState::EndHuff() {
    lzh_text.reset();
    lzh_links.reset();
    lzh_slot.reset();
    huff_freq.reset();
    huff_parent.reset();
    huff_son.reset();
    huff_pairs.reset();
}

// The pair entry of an internal node, from the two levels below it.
void LzhState::RefreshPairs(int node) {
    const int16_t* const son = huff_son.get();
    const int first = son[node];
    if (first >= LZH_TREE_SIZE) return;  // a leaf
    uint16_t* const entry = huff_pairs.get() + 4 * node;
    for (int b = 0; b < 2; ++b) {
        const int child = first + b;
        const int grand = son[child];
        if (grand >= LZH_TREE_SIZE) {
            entry[2 * b] = entry[2 * b + 1] = static_cast<uint16_t>(child | kPairOneBit);
        } else {
            entry[2 * b] = static_cast<uint16_t>(grand);
            entry[2 * b + 1] = static_cast<uint16_t>(grand + 1);
        }
    }
}

void LzhState::BuildPairs() {
    if (!huff_pairs) return;
    for (int i = 0; i < LZH_TREE_SIZE; ++i) RefreshPairs(i);
}

// Every symbol starts with frequency 1; the internal nodes pair the nodes below them
// in order, so node 626 becomes the root.
void LzhState::StartHuff() {
    uint16_t* const freq = huff_freq.get();
    int16_t* const prnt = huff_parent.get();
    int16_t* const son = huff_son.get();
    for (int s = 0; s < LZH_SYMBOLS; ++s) {
        freq[s] = 1;
        son[s] = static_cast<int16_t>(s + LZH_TREE_SIZE);
        prnt[s + LZH_TREE_SIZE] = static_cast<int16_t>(s);
    }
    for (int i = 0, j = LZH_SYMBOLS; j <= LZH_ROOT; i += 2, ++j) {
        freq[j] = static_cast<uint16_t>(freq[i] + freq[i + 1]);
        son[j] = static_cast<int16_t>(i);
        prnt[i] = prnt[i + 1] = static_cast<int16_t>(j);
    }
    freq[LZH_TREE_SIZE] = 0xFFFF;
    prnt[LZH_ROOT] = 0;
    BuildPairs();
    get_buffer = 0;
    get_count = 0;
}

// Halves every leaf frequency and builds the tree anew, keeping frequencies in
// non-decreasing order with a new node placed after all nodes of equal frequency.
void LzhState::reconst() {
    uint16_t* const freq = huff_freq.get();
    int16_t* const prnt = huff_parent.get();
    int16_t* const son = huff_son.get();
    int j = 0;
    for (int i = 0; i < LZH_TREE_SIZE; ++i) {
        if (son[i] >= LZH_TREE_SIZE) {
            freq[j] = static_cast<uint16_t>((freq[i] + 1) / 2);
            son[j] = son[i];
            ++j;
        }
    }
    for (int i = 0, node = LZH_SYMBOLS; node < LZH_TREE_SIZE; i += 2, ++node) {
        const unsigned f = freq[i] + freq[i + 1];
        int k = node - 1;
        while (f < freq[k]) --k;
        ++k;
        std::memmove(&freq[k + 1], &freq[k], sizeof(freq[0]) * static_cast<size_t>(node - k));
        std::memmove(&son[k + 1], &son[k], sizeof(son[0]) * static_cast<size_t>(node - k));
        freq[k] = static_cast<uint16_t>(f);
        son[k] = static_cast<int16_t>(i);
    }
    for (int i = 0; i < LZH_TREE_SIZE; ++i) {
        const int k = son[i];
        prnt[k] = static_cast<int16_t>(i);
        if (k < LZH_TREE_SIZE) prnt[k + 1] = static_cast<int16_t>(i);
    }
    BuildPairs();
}

}  // namespace brevix::lzh
