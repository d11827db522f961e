/*
 * Implements streams over a POSIX descriptor: transfers that go on until the buffer is done,
 * seeking and sizing, and a file stream that opens, checks and locks a regular file. THandleStream
 * works on whatever FHandle holds; TFileStream sets it in its constructor and closes it in its
 * destructor. Reads and writes report trouble through a short count, while seeking, sizing and
 * opening raise exceptions.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vcl/Streams.h"

namespace vcl {

namespace {

std::string OpenErrorMessage(const std::string& fileName, int err) {
    return "Cannot open file \"" + fileName + "\". " + std::strerror(err);
}

}  // namespace

// ---- THandleStream ----

int64_t THandleStream::Read(void* buffer, int64_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t total = 0;
    while (total < n) {
        const ssize_t got = ::read(FHandle, p + total, static_cast<size_t>(n - total));
        // A signal that arrives before any data was moved is no failure; the call is repeated.
        if (got < 0 && errno == EINTR) continue;
        // 0 is the end of the data and a negative value an error; either way the caller gets the
        // count so far.
        if (got <= 0) break;
        total += got;
    }
    return total;
}

int64_t THandleStream::Write(const void* buffer, int64_t n) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t total = 0;
    while (total < n) {
        const ssize_t put = ::write(FHandle, p + total, static_cast<size_t>(n - total));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        total += put;
    }
    return total;
}

int64_t THandleStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int whence = origin == soFromBeginning ? SEEK_SET : origin == soFromCurrent ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(FHandle, static_cast<off_t>(offset), whence);
    if (pos < 0) throw EStreamError(std::string("Seek failed: ") + std::strerror(errno));
    return pos;
}

int64_t THandleStream::Size() {
    struct stat st {};
    if (::fstat(FHandle, &st) != 0) throw EStreamError(std::string("Cannot read file size: ") + std::strerror(errno));
    return st.st_size;
}

void THandleStream::SetSize(int64_t newSize) {
    if (::ftruncate(FHandle, static_cast<off_t>(newSize)) != 0) throw EWriteError();
    // ftruncate leaves the position alone. Cutting 10 bytes to 5 with the position at 8 would make
    // the next write leave a gap, so the position moves back to 5.
    if (Position() > newSize) Seek(newSize, soFromBeginning);
}

// ---- TFileStream ----

TFileStream::TFileStream(const std::string& fileName, uint16_t mode) : THandleStream(-1), FFileName(fileName) {
    const bool create = mode == fmCreate || (mode & 0xFF00) == fmCreate;
    int flags = O_CLOEXEC;
    if (create) {
        flags |= O_RDWR | O_CREAT;
    } else {
        const int access = mode & 0x3;
        flags |= access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
        // A FIFO or device opened for reading must not block the call.
        flags |= O_NONBLOCK;
    }
    const int fd = ::open(fileName.c_str(), flags, 0666);
    if (fd < 0) throw EFOpenError(OpenErrorMessage(fileName, errno));
    FHandle = fd;

    struct stat st {};
    // ~TFileStream does not run when this constructor throws, so each failure path from here on
    // closes the descriptor itself and resets FHandle.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        FHandle = -1;
        throw EFOpenError(OpenErrorMessage(fileName, EINVAL));
    }
    if (!create) {
        const int fl = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    }

    const int share = mode & 0xF0;
    int lock = 0;
    // A created file is held exclusively whatever share bits mode carries; share values not named
    // here take no lock. flock is advisory and binds only those who call it too.
    if (create || share == fmShareExclusive) lock = LOCK_EX;
    else if (share == fmShareDenyWrite || share == fmShareDenyNone) lock = LOCK_SH;
    // LOCK_NB turns a conflicting lock into an immediate EFOpenError instead of a wait.
    if (lock != 0 && ::flock(fd, lock | LOCK_NB) != 0) {
        // Saved first, since close may overwrite errno.
        const int err = errno;
        ::close(fd);
        FHandle = -1;
        throw EFOpenError(OpenErrorMessage(fileName, err));
    }
    // Empty a created file only once it is held, so a locked file is never destroyed.
    if (create && ::ftruncate(fd, 0) != 0) {
        const int err = errno;
        ::close(fd);
        FHandle = -1;
        throw EFOpenError(OpenErrorMessage(fileName, err));
    }
}

TFileStream::~TFileStream() {
    if (FHandle >= 0) ::close(FHandle);
}

}  // namespace vcl
