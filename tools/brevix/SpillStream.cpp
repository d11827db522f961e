/*
 * Holds written data in memory and moves it, at most once, into a nameless temporary file when a
 * write or resize would pass the limit. Reads, writes, seeks and size calls all go through
 * Current(), which picks the file as soon as FFile is set, so callers see one continuous stream.
 * Nothing moves the data back, even when the size shrinks again.
 */
#include "SpillStream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace brevix::cli {

namespace {

// A file of our own in `directory` that no name leads to.
int UnnamedFile(const std::string& directory) {
    const std::string dir = directory.empty() ? "." : directory;
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // File systems without unnamed files: a fresh name, removed at once.
    std::string name = dir + "/.brevix-spill-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

}  // namespace

SpillStream::SpillStream(std::string directory, int64_t memoryLimit)
    : FDirectory(std::move(directory)), FLimit(memoryLimit) {}

SpillStream::~SpillStream() {
    // The stream object goes before the descriptor it was built on is closed.
    FFile.reset();
    if (FHandle >= 0) ::close(FHandle);
}

vcl::TStream& SpillStream::Current() {
    if (FFile) return *FFile;
    return FMemory;
}

void SpillStream::MoveToFile() {
    FHandle = UnnamedFile(FDirectory);
    if (FHandle < 0)
        throw vcl::EWriteError("cannot make a temporary file in " + (FDirectory.empty() ? "." : FDirectory) + ": " +
                               std::strerror(errno));
    FFile = std::make_unique<vcl::THandleStream>(FHandle);
    // The position is carried over so that the write or resize that caused the move goes on at the
    // same offset.
    const int64_t position = FMemory.Position();
    FFile->CopyFrom(FMemory, 0);
    FFile->SetPosition(position);
    FMemory.Clear();
}

int64_t SpillStream::Read(void* buffer, int64_t n) { return Current().Read(buffer, n); }

int64_t SpillStream::Write(const void* buffer, int64_t n) {
    // With a limit of 100 and the position at 90, 10 bytes stay in memory and 11 cause the move
    // before they are written.
    if (!FFile && FMemory.Position() + n > FLimit) MoveToFile();
    return Current().Write(buffer, n);
}

int64_t SpillStream::Seek(int64_t offset, vcl::TSeekOrigin origin) { return Current().Seek(offset, origin); }

int64_t SpillStream::Size() { return Current().Size(); }

void SpillStream::SetSize(int64_t newSize) {
    if (!FFile && newSize > FLimit) MoveToFile();
    Current().SetSize(newSize);
}

}  // namespace brevix::cli
