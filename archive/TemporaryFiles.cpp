/*
 * Keeps the paths of temporary files in a fixed static table, so that a signal handler can unlink
 * them without locks or heap use. Each slot's atomic state passes from free through claimed to
 * published and back to free.
 */
#include "archive/TemporaryFiles.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace brevix {

namespace {

constexpr int kSlots = 16;
constexpr size_t kPathRoom = 4096;

// A slot is claimed, then its path written, then published; a handler reads only
// published slots.
enum : int { kFree, kClaimed, kPublished };

struct Slot {
    std::atomic<int> state{kFree};
    char path[kPathRoom];
};

Slot g_slots[kSlots];

}  // namespace

int NoteTemporaryFile(const std::string& path) {
    // The longest path that fits is 4095 bytes, leaving one for the terminating null; a longer one
    // is not noted.
    if (path.size() >= kPathRoom) return -1;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        int expected = kFree;
        if (!slot.state.compare_exchange_strong(expected, kClaimed, std::memory_order_acquire)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        // The release store makes the copied path visible to a handler that loads kPublished with
        // acquire.
        slot.state.store(kPublished, std::memory_order_release);
        return i;
    }
    return -1;
}

void ForgetTemporaryFile(int slot) {
    if (slot >= 0 && slot < kSlots) g_slots[slot].state.store(kFree, std::memory_order_release);
}

void RemoveTemporaryFiles() noexcept {
    for (Slot& slot : g_slots)
        if (slot.state.load(std::memory_order_acquire) == kPublished) ::unlink(slot.path);
}

}  // namespace brevix
