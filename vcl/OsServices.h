// Operating-system services: the millisecond tick counter and yielding the time slice.
#pragma once

#include <cstdint>
#include "vcl/Export.h"

namespace vcl {

// Milliseconds of a monotonic clock, wrapping at 2^32.
VCL_API uint32_t GetTickCount();
// Sleeps the given milliseconds; 0 gives up the rest of the time slice.
VCL_API void Sleep(uint32_t milliseconds);
// Gives up the time slice like Sleep(0), but only when the scheduler's clock has ticked
// since the last time this caller yielded: a loop calling it per block stays cheap.
VCL_API void YieldTimeSlice(int64_t& lastTick);

}  // namespace vcl
