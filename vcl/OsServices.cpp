/*
 * Provides monotonic ticks, sleeping and a throttled yield, whose only state is the tick its
 * caller keeps.
 */
#include "vcl/OsServices.h"

#include <sched.h>
#include <time.h>

#include <chrono>
#include <thread>

namespace vcl {

uint32_t GetTickCount() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so unsigned differences survive a wrap: 5 - 4294967295 gives
    // 6.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void Sleep(uint32_t milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void YieldTimeSlice(int64_t& lastTick) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const int64_t tick = static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    // Same coarse tick as last time: return without yielding.
    if (tick == lastTick) return;
    lastTick = tick;
    sched_yield();
}

}  // namespace vcl
