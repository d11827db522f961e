// The adaptive Huffman tree both directions keep in step, and the window they share.
#include <algorithm>
#include <cstring>

#include "lz/LzhCode.h"

namespace brevix::lzh {

std::unique_ptr<uint8_t[]> NewWindow() {
    auto text = ZeroedArray<uint8_t>(kTextSize + kMatchCopyStep);
    std::memset(text.get(), kWindowFill, kStartPosition);
    return text;
}

void LzhHuffman::Allocate(bool withPairs) {
    huff_freq = ZeroedArray<uint16_t>(kFreqSize);
    huff_parent = ZeroedArray<int16_t>(kHuffParentSize);
    huff_son = ZeroedArray<int16_t>(kSonSize);
    if (withPairs) pairs_ = ZeroedArray<uint16_t>(kPairsSize);
}

// The pair entry of an internal node, from the two levels below it.
void LzhHuffman::RefreshPairs(int node) {
    const int16_t* const son = huff_son.get();
    const int first = son[node];
    if (first >= LZH_TREE_SIZE) return;  // a leaf
    uint16_t* const entry = pairs_.get() + 4 * node;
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

void LzhHuffman::BuildPairs() {
    if (!pairs_) return;
    for (int i = 0; i < LZH_TREE_SIZE; ++i) RefreshPairs(i);
}

// Every symbol starts with frequency 1; the internal nodes pair the nodes below them
// in order, so node 626 becomes the root.
void LzhHuffman::StartHuff() {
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
}

// Halves every leaf frequency and builds the tree anew, keeping frequencies in
// non-decreasing order with a new node placed after all nodes of equal frequency.
void LzhHuffman::reconst() {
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
        // The frequencies so far are in order, and the two just summed lie below f: the
        // new node goes after the last of them not above f, found by halving.
        const int k = static_cast<int>(std::upper_bound(freq + i + 2, freq + node, f) - freq);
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
