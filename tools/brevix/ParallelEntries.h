// The entries of an archive coded on several threads and written in list order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "core/Brevix.h"

namespace brevix::cli {

// How much of one entry's coded data waits in memory for its turn; the rest waits in a
// temporary file.
constexpr int64_t kEntryMemory = int64_t{1} << 20;

struct ParallelEntries {
    int Jobs = 1;                // threads, and entries coded or waiting at most
    std::string SpillDirectory;  // where entries past kEntryMemory wait
    // Called on the calling thread: when a file has been taken (OnCheckFile has named it
    // and it is open), and with the progress of each entry (counted from 0 in the order
    // taken) as its turn comes, in order.
    std::function<void()> Taken;
    std::function<void(size_t entry, int32_t percent)> Progress;
};

// Writes what CompressFilesToStream writes, byte for byte, and leaves List as it does:
// the files are taken in list order on this thread, up to `Jobs` of them are coded at
// once by components that take `component`'s settings, and each entry is written when
// those before it are. A failure is raised at the entry it belongs to, after the entries
// before it are written, as on one thread.
void CompressFilesInParallel(TBrevix& component, vcl::TStream& Dest, vcl::TStringList& List, TCodingMethod Method,
                             const ParallelEntries& how);

}  // namespace brevix::cli
