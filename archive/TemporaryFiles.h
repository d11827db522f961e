// Temporary files that a signal handler may remove: the library notes each one it creates
// until it is renamed into place or removed, and a program that ends on a signal can take
// them away with RemoveTemporaryFiles, which is safe to call from a signal handler.
#pragma once

#include <string>

namespace brevix {

// Notes a temporary file; returns a slot to pass to ForgetTemporaryFile (-1 when every slot
// is taken: the file then simply stays after a signal).
int NoteTemporaryFile(const std::string& path);
void ForgetTemporaryFile(int slot);

// Removes every noted file. Async-signal-safe.
void RemoveTemporaryFiles() noexcept;

}  // namespace brevix
