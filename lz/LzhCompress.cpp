// LZH compression: greedy longest match from the hashed trees, literals and match
// lengths through the adaptive Huffman code, positions through the fixed code.
#include "lz/LzhState.h"

namespace brevix {

namespace lzh {

// The code of a symbol is the path from the root down to its leaf: an odd node index
// is a 1 bit. It is collected leaf first, so the accumulator fills from the top down.
void LzhState::EncodeChar(int symbol) {
    const int16_t* const prnt = huff_parent.get();
    int16_t path[kPathSize];
    uint32_t code = 0;
    int length = 0;
    int k = prnt[symbol + LZH_TREE_SIZE];
    do {
        path[length] = static_cast<int16_t>(k);
        code = (code >> 1) | (static_cast<uint32_t>(k & 1) << 31);
        ++length;
        k = prnt[k];
    } while (k != LZH_ROOT);
    path[length] = LZH_ROOT;
    path[length + 1] = 0;
    if (length > 16) {
        // Codes grow past 16 bits on skewed data; they are written whole.
        Putcode(16, code >> 16);
        Putcode(length - 16, code & 0xFFFF);
    } else {
        Putcode(length, code >> 16);
    }
    updateAlong(symbol, path);
}

void LzhState::EncodePosition(unsigned position) {
    const unsigned upper = position >> 6;
    Putcode(POS_CODE_LEN[upper], static_cast<unsigned>(POS_CODE[upper]) << 8);
    Putcode(6, (position & 0x3F) << 10);
}

void LzhState::EncodeEnd() {
    if (put_count != 0) engine.PutChar(static_cast<uint8_t>(put_buffer >> 8));
}

void LzhState::Compress() {
    AllocateWindowAndHuffman();
    huff_pairs.reset();  // only the decoder walks the tree
    AllocateMatchTrees();
    StartHuff();
    InitTree();
    FillWindow();
    uint8_t* const text = lzh_text.get();
    int s = 0;
    int r = kStartPosition;

    // The look-ahead: up to 60 bytes before the first token.
    int len = 0;
    while (len < LZH_MAX_MATCH) {
        const uint8_t c = engine.GetChar();
        if (engine.EndOfInput) break;
        text[r + len] = c;
        ++len;
    }
    if (len == 0) return;

    // The 60 spaces before the data are in the dictionary from the start.
    for (int i = 1; i <= LZH_MAX_MATCH; ++i) InsertNode(r - i);
    InsertNode(r);

    while (len > 0) {
        if (match_len > len) match_len = static_cast<uint16_t>(len);
        if (match_len <= LZH_THRESHOLD) {
            match_len = 1;
            EncodeChar(text[r]);
        } else {
            EncodeChar(match_len + 253);
            EncodePosition(match_pos);
        }
        const int last = match_len;
        int i = 0;
        for (; i < last; ++i) {
            const uint8_t c = engine.GetChar();
            if (engine.EndOfInput) break;
            DeleteNode(s);
            text[s] = c;
            if (s < LZH_MAX_MATCH - 1) text[s + LZH_WINDOW] = c;
            s = (s + 1) & kWindowMask;
            r = (r + 1) & kWindowMask;
            InsertNode(r);
        }
        for (; i < last; ++i) {
            DeleteNode(s);
            s = (s + 1) & kWindowMask;
            r = (r + 1) & kWindowMask;
            if (--len != 0) InsertNode(r);
        }
    }
    EncodeEnd();
}

}  // namespace lzh

void TCompThreadSafety::CompressLZH() {
    lzh::LzhState state(*this);
    state.Compress();
}

}  // namespace brevix
