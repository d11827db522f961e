// Constants of the -lh5- coded-data format, shared by its decoder and encoder.
#pragma once

#include <cstdint>

namespace brevix::lh5 {

constexpr int LH5_DICBIT = 13;                                  // bits of a window position
constexpr int LH5_DICSIZ = 1 << LH5_DICBIT;                     // window size
constexpr int LH5_MAXMATCH = 256;                               // longest match
constexpr int LH5_THRESHOLD = 3;                                // shortest match
constexpr int LH5_NC = 256 + LH5_MAXMATCH - LH5_THRESHOLD + 1;  // literals and match lengths: 510
constexpr int LH5_NP = LH5_DICBIT + 1;  // position symbols: significant bits of a position, 0-13
constexpr int LH5_NT = 19;              // symbols of the code that sends the char/length code lengths
constexpr int LH5_CBIT = 9;             // count and single-value field of the char/length lengths
constexpr int LH5_PBIT = 4;             // count and single-value field of the position lengths
constexpr int LH5_TBIT = 5;             // count and single-value field of the length-code lengths

constexpr int kMaxCodeLength = 16;
constexpr int kCharTableBits = 12;
constexpr int kPositionTableBits = 8;

// Number of significant bits of a window position: its position symbol.
inline int PositionSymbol(unsigned position) { return position == 0 ? 0 : 32 - __builtin_clz(position); }

}  // namespace brevix::lh5
