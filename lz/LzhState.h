// Working state of the LZH coder: a 4 KB sliding window whose literals and match
// lengths are coded with an adaptive Huffman code and whose match positions carry a
// fixed prefix code for their upper six bits. The bitstream is the one of -lh1-.
//
// One LzhState lives for one CompressLZH or ExpandLZH call; its arrays are released
// by EndHuff, which the destructor calls, so every exit path frees them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/Engine.h"

namespace brevix::lzh {

constexpr int LZH_WINDOW = 4096;
constexpr int LZH_MAX_MATCH = 60;
constexpr int LZH_THRESHOLD = 2;
constexpr int LZH_SYMBOLS = 314;                       // 256 literals + lengths 3..60
constexpr int LZH_TREE_SIZE = 2 * LZH_SYMBOLS - 1;     // 627
constexpr int LZH_ROOT = LZH_TREE_SIZE - 1;            // 626
constexpr unsigned LZH_MAX_FREQ = 32768;
constexpr int LZH_NIL = LZH_WINDOW;                    // empty link in the match trees
constexpr uint8_t kWindowFill = 0x20;
constexpr int kStartPosition = LZH_WINDOW - LZH_MAX_MATCH;  // 4036
constexpr int kWindowMask = LZH_WINDOW - 1;

// Array sizes. The window has a mirror of its first 59 positions behind it, so that a
// 60-byte comparison from any position reads straight on.
constexpr int kTextSize = LZH_WINDOW + LZH_MAX_MATCH;  // 4156
constexpr int kLeftSize = LZH_WINDOW + 1;              // 4097
constexpr int kRightSize = 2 * LZH_WINDOW + 2;         // 8194: positions, NIL, 4096 roots
constexpr int kParentSize = LZH_WINDOW + 2;            // 4098: entry 4096 is a scratch cell
constexpr int kSameSize = LZH_WINDOW + 2;              // 4098
constexpr int kFirstRoot = LZH_WINDOW + 1;             // 4097
constexpr int kFreqSize = LZH_TREE_SIZE + 1;           // 628: entry 627 is a sentinel
constexpr int kHuffParentSize = LZH_TREE_SIZE + LZH_SYMBOLS + 1;  // 942
constexpr int kSonSize = LZH_TREE_SIZE + 1;            // 628

// Position code of the upper six bits of a match position, indexed by those bits:
// length, and code left-aligned in 8 bits.
extern const std::array<uint8_t, 64> POS_CODE_LEN;
extern const std::array<uint8_t, 64> POS_CODE;
// Inverse of the above, indexed by the next eight bits of the stream: the upper six
// position bits whose code is a prefix of them, and that code's length.
extern const std::array<uint8_t, 256> POS_DECODE;
extern const std::array<uint8_t, 256> POS_DECODE_LEN;

struct LzhState {
    explicit LzhState(TCompThreadSafety& engine) : engine(engine) {}
    ~LzhState() { EndHuff(); }
    LzhState(const LzhState&) = delete;
    LzhState& operator=(const LzhState&) = delete;

    TCompThreadSafety& engine;

    std::unique_ptr<uint8_t[]> lzh_text;
    std::unique_ptr<int16_t[]> lzh_left;
    std::unique_ptr<int16_t[]> lzh_right;
    std::unique_ptr<int16_t[]> lzh_parent;
    std::unique_ptr<uint8_t[]> lzh_same;
    std::unique_ptr<uint16_t[]> huff_freq;
    std::unique_ptr<int16_t[]> huff_parent;
    std::unique_ptr<int16_t[]> huff_son;
    uint16_t put_buffer = 0;
    uint8_t put_count = 0;
    uint16_t get_buffer = 0;
    uint8_t get_count = 0;
    uint16_t match_pos = 0;
    uint16_t match_len = 0;
    // Bytes the bit reader took as zero because the input had ended.
    int32_t zeros_substituted = 0;

    // ---- allocation ----
    void AllocateWindowAndHuffman();  // what the expander needs
    void AllocateMatchTrees();        // added by the compressor
    void FillWindow();                // positions 0..4035 hold spaces before any data

    // ---- adaptive Huffman code ----
    void StartHuff();
    void EndHuff();
    void reconst();
    inline void update(int symbol);

    // ---- match trees (compressor) ----
    void InitTree();
    void InsertNode(int r);
    void DeleteNode(int p);
    void link(int n, int p, int q);
    void linknode(int p, int q, int r);

    // ---- bit writer (compressor) ----
    inline void Putcode(int count, unsigned bits);
    void EncodeChar(int symbol);
    void EncodePosition(unsigned position);
    void EncodeEnd();

    // ---- bit reader (expander) ----
    inline void FillGetBuffer();
    inline int GetBit();
    inline int GetByte();
    inline int GetNBits(int n);
    int DecodeChar();
    int DecodePosition();

    void Compress();
    void Expand(int32_t expectedSize);
};

// Counts one occurrence of a symbol and restores the sibling order: frequencies never
// decrease with the node index. Encoder and decoder run it after every symbol.
inline void LzhState::update(int symbol) {
    uint16_t* const freq = huff_freq.get();
    int16_t* const prnt = huff_parent.get();
    int16_t* const son = huff_son.get();
    if (freq[LZH_ROOT] == LZH_MAX_FREQ) reconst();
    int k = prnt[symbol + LZH_TREE_SIZE];
    do {
        const unsigned f = ++freq[k];
        if (f > freq[k + 1]) {
            // Highest node above k whose frequency is still below f; the sentinel at
            // 627 stops the scan.
            int l = k + 2;
            while (f > freq[l]) ++l;
            --l;
            freq[k] = freq[l];
            freq[l] = static_cast<uint16_t>(f);
            const int i = son[k];
            prnt[i] = static_cast<int16_t>(l);
            if (i < LZH_TREE_SIZE) prnt[i + 1] = static_cast<int16_t>(l);
            const int j = son[l];
            son[l] = static_cast<int16_t>(i);
            prnt[j] = static_cast<int16_t>(k);
            if (j < LZH_TREE_SIZE) prnt[j + 1] = static_cast<int16_t>(k);
            son[k] = static_cast<int16_t>(j);
            k = l;
        }
        k = prnt[k];
    } while (k != 0);
}

// Appends the top `count` bits (1..16) of the 16-bit value `bits`.
inline void LzhState::Putcode(int count, unsigned bits) {
    put_buffer = static_cast<uint16_t>(put_buffer | (bits >> put_count));
    const int total = put_count + count;
    if (total < 8) {
        put_count = static_cast<uint8_t>(total);
        return;
    }
    engine.PutChar(static_cast<uint8_t>(put_buffer >> 8));
    if (total - 8 < 8) {
        put_buffer = static_cast<uint16_t>(put_buffer << 8);
        put_count = static_cast<uint8_t>(total - 8);
        return;
    }
    engine.PutChar(static_cast<uint8_t>(put_buffer));
    put_buffer = static_cast<uint16_t>(bits << (16 - put_count));
    put_count = static_cast<uint8_t>(total - 16);
}

// Tops the bit buffer up to at least nine bits; past the end of the input the missing
// byte reads as zero.
inline void LzhState::FillGetBuffer() {
    if (get_count <= 8) {
        uint8_t b = engine.GetChar();
        if (engine.EndOfInput) {
            b = 0;
            ++zeros_substituted;
        }
        get_buffer = static_cast<uint16_t>(get_buffer | (b << (8 - get_count)));
        get_count = static_cast<uint8_t>(get_count + 8);
    }
}

inline int LzhState::GetBit() {
    FillGetBuffer();
    const int bit = get_buffer >> 15;
    get_buffer = static_cast<uint16_t>(get_buffer << 1);
    --get_count;
    return bit;
}

inline int LzhState::GetByte() {
    FillGetBuffer();
    const int byte = get_buffer >> 8;
    get_buffer = static_cast<uint16_t>(get_buffer << 8);
    get_count = static_cast<uint8_t>(get_count - 8);
    return byte;
}

inline int LzhState::GetNBits(int n) {
    FillGetBuffer();
    const int bits = get_buffer >> (16 - n);
    get_buffer = static_cast<uint16_t>(get_buffer << n);
    get_count = static_cast<uint8_t>(get_count - n);
    return bits;
}

}  // namespace brevix::lzh
