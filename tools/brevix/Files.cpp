/*
 * Puts one stream interface over whatever an operand names: a file, a pipe, a device, a terminal
 * or nothing. Standard input is first copied to a temporary file, which gives it a size and lets
 * it seek. Output goes straight to a descriptor or into a temporary file beside the destination.
 * In the second case the order is construct, write through the stream, then Commit; destruction
 * without Commit discards the data.
 */
#include "Files.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Errors.h"

#include "Messages.h"
#include "archive/TemporaryFiles.h"

namespace brevix::cli {

namespace {

// A read-write file without a name in the temporary directory: it vanishes with the
// process, however that ends.
int UnnamedTemporaryFile() {
    const char* dir = std::getenv("TMPDIR");
    const std::string base = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    // Not every file system supports O_TMPFILE. The fallback makes a named file and unlinks it at
    // once; its data lives on until the descriptor is closed.
    int fd = open(base.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string pattern = base + "/brevix-input-XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) throw FileError("-", std::string("Cannot create a temporary file: ") + std::strerror(errno));
    unlink(pattern.c_str());
    return fd;
}

// Copying is forbidden because two copies would close the same descriptor twice.
class OwnedHandleStream : public vcl::THandleStream {
public:
    explicit OwnedHandleStream(int fd) : THandleStream(fd) {}
    ~OwnedHandleStream() override { close(Handle()); }
    OwnedHandleStream(const OwnedHandleStream&) = delete;
    OwnedHandleStream& operator=(const OwnedHandleStream&) = delete;
};

}  // namespace

std::unique_ptr<vcl::TStream> ReadStandardInput(int64_t limit) {
    auto data = std::make_unique<OwnedHandleStream>(UnnamedTemporaryFile());
    std::vector<char> buffer(1 << 20);
    int64_t total = 0;
    while (true) {
        const ssize_t n = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError("-", std::strerror(errno));
        if (n == 0) break;
        total += n;
        // Checked before the chunk is stored: with a limit of 10, reads of 6 and 4 bytes pass,
        // while 6 and 5 make 11 and are refused.
        if (total > limit) throw FileError("-", ESourceTooLarge().Message());
        data->WriteBuffer(buffer.data(), n);
    }
    data->SetPosition(0);
    return data;
}

std::unique_ptr<vcl::TStream> OpenInput(const std::string& name, int64_t limit) {
    if (IsStandardStream(name)) return ReadStandardInput(limit);
    return std::make_unique<vcl::TFileStream>(name, vcl::fmOpenRead | vcl::fmShareDenyNone);
}

int64_t SequentialOutput::Read(void*, int64_t) { throw vcl::EReadError("Cannot read from an output"); }

int64_t SequentialOutput::Write(const void* buffer, int64_t n) {
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < n) {
        // A pipe may take only part of the data: if 60 of 100 bytes go, the next call sends the
        // remaining 40 from offset 60.
        const ssize_t k = write(FFd, bytes + done, static_cast<size_t>(n - done));
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) throw vcl::EWriteError(std::string("Write error: ") + std::strerror(errno));
        done += k;
    }
    FWritten += done;
    return done;
}

int64_t SequentialOutput::Seek(int64_t offset, vcl::TSeekOrigin origin) {
    // After 21 written bytes, offset 21 from the beginning or offset 0 from elsewhere returns 21;
    // going back to 0 throws.
    const bool stays = origin == vcl::soFromBeginning ? offset == FWritten : offset == 0;
    if (stays) return FWritten;
    throw vcl::EStreamError("Cannot seek on this output");
}

int64_t NullOutput::Write(const void*, int64_t n) {
    FPosition += n;
    // Rewriting earlier bytes does not grow the size: after 100 bytes, a seek to 0 and a write of
    // 21 leave position 21 and size 100.
    if (FPosition > FSize) FSize = FPosition;
    return n;
}

int64_t NullOutput::Seek(int64_t offset, vcl::TSeekOrigin origin) {
    const int64_t base = origin == vcl::soFromBeginning ? 0 : origin == vcl::soFromCurrent ? FPosition : FSize;
    if (base + offset < 0) throw vcl::EStreamError("Seek before the start");
    FPosition = base + offset;
    return FPosition;
}

OutputTarget::OutputTarget(std::string name) : FName(std::move(name)) {
    if (IsStandardStream(FName)) {
        FFd = STDOUT_FILENO;
        FStream = std::make_unique<SequentialOutput>(FFd);
        return;
    }
    struct stat st {};
    if (stat(FName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (S_ISDIR(st.st_mode)) throw FileError(FName, "Is a directory");
        FFd = open(FName.c_str(), O_WRONLY | O_CLOEXEC);
        if (FFd < 0) throw FileError(FName, std::strerror(errno));
        FOwnsFd = true;
        FStream = std::make_unique<SequentialOutput>(FFd);
        return;
    }
    std::string pattern = FName + ".brevix-XXXXXX";
    // Signals wait while the file is made and noted, so none can leave it unnoted.
    sigset_t stopping, before;
    sigemptyset(&stopping);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopping, sig);
    pthread_sigmask(SIG_BLOCK, &stopping, &before);
    FFd = mkstemp(pattern.data());
    if (FFd >= 0) FTemporarySlot = brevix::NoteTemporaryFile(pattern);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (FFd < 0) throw FileError(FName, std::string("Cannot create file: ") + std::strerror(errno));
    FOwnsFd = true;
    FTemporary = pattern;
    FSeekable = true;
    FStream = std::make_unique<vcl::THandleStream>(FFd);
}

OutputTarget::~OutputTarget() {
    // The stream goes before the descriptor it uses. FTemporary is still set only when Commit did
    // not complete, so a committed output is not unlinked.
    FStream.reset();
    if (FOwnsFd) close(FFd);
    if (!FTemporary.empty()) unlink(FTemporary.c_str());
    brevix::ForgetTemporaryFile(FTemporarySlot);
}

bool OutputTarget::IsTerminal() const { return isatty(FFd) == 1; }

void OutputTarget::Commit() {
    if (FTemporary.empty()) return;
    // A new file gets the usual permissions, not the private ones of a temporary file.
    const mode_t mask = umask(0);
    umask(mask);
    // With a umask of 022 the file becomes 0644. Permissions are set before the rename, so the
    // output does not appear under its name with private ones; if either call fails, FTemporary
    // stays set and the destructor removes the file.
    if (fchmod(FFd, 0666 & ~mask) != 0 || rename(FTemporary.c_str(), FName.c_str()) != 0)
        throw FileError(FName, std::strerror(errno));
    FTemporary.clear();
    brevix::ForgetTemporaryFile(FTemporarySlot);
    FTemporarySlot = -1;
}

}  // namespace brevix::cli
