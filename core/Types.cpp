#include "core/Types.h"

namespace brevix {

int32_t PercentOf(int32_t part, int32_t whole) {
    // Large wholes are divided first so that part * 100 cannot overflow.
    if (whole > 100000) return part / (whole / 100);
    return static_cast<int32_t>((static_cast<int64_t>(part) * 100) / whole);
}

}  // namespace brevix
