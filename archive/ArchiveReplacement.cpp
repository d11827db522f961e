#include "archive/ArchiveReplacement.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "archive/OwnedHandle.h"
#include "archive/TemporaryFiles.h"
#include "core/Errors.h"
#include "vcl/Exceptions.h"
#include "vcl/FileRoutines.h"

namespace brevix {

namespace {

// The file a name stands for once every link is followed; the name itself when it does not
// exist (or a link leads nowhere), so a new archive is made under it.
std::string RealName(const std::string& name) {
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved) != nullptr) return resolved;
    return name;
}

std::string UniquePart() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string part(8, 'x');
    for (char& c : part) c = kLetters[device() % (sizeof kLetters - 1)];
    return part;
}

}  // namespace

TArchiveReplacement::TArchiveReplacement(const std::string& archiveName)
    : FArchiveName(archiveName), FRealName(RealName(archiveName)) {
    const int old = ::open(FRealName.c_str(), O_RDONLY | O_CLOEXEC);
    if (old >= 0) {
        FOld = std::make_unique<TOwnedHandleStream>(old);
        // The lock, and a check that the name still stands for the locked file: an update
        // that finished just before may have put a new file in its place.
        struct stat now {};
        if (::flock(old, LOCK_EX | LOCK_NB) != 0 || ::fstat(old, &FOldState) != 0 ||
            ::stat(FRealName.c_str(), &now) != 0 || now.st_ino != FOldState.st_ino || now.st_dev != FOldState.st_dev)
            throw EArchiveBusy(archiveName);
        if (!S_ISREG(FOldState.st_mode))
            throw vcl::EFOpenError("Cannot open file \"" + archiveName + "\". Not a regular file");
    } else if (errno != ENOENT) {
        throw vcl::EFOpenError("Cannot open file \"" + archiveName + "\". " + std::strerror(errno));
    }

    // The usual name when it is free; otherwise one with a unique part. Whatever is there
    // (a file, a link) is never opened, followed or replaced.
    // Signals wait while the file is made and noted, so none can leave it unnoted.
    sigset_t stopping, before;
    sigemptyset(&stopping);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stopping, sig);
    std::string candidate = vcl::ChangeFileExt(FRealName, ".$$$");
    for (int attempt = 0;; ++attempt) {
        ::pthread_sigmask(SIG_BLOCK, &stopping, &before);
        const int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            FTemp = std::make_unique<TOwnedHandleStream>(fd);
            FTempName = candidate;
            FSlot = NoteTemporaryFile(FTempName);
            ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
            break;
        }
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (errno != EEXIST || attempt == 100)
            // Users know the archive, not the file it is rebuilt in.
            throw vcl::EFOpenError("Cannot create file \"" + archiveName + "\". " + std::strerror(errno));
        candidate = vcl::ChangeFileExt(FRealName, "") + "." + UniquePart() + ".$$$";
    }
}

TArchiveReplacement::~TArchiveReplacement() {
    FTemp.reset();
    if (!FDone && !FKeep) ::unlink(FTempName.c_str());
    ForgetTemporaryFile(FSlot);
}

void TArchiveReplacement::Commit() {
    const int fd = FTemp->Handle();
    if (Updating()) {
        // The old archive's owner where permitted, and its mode.
        if (::fchown(fd, FOldState.st_uid, FOldState.st_gid) != 0) {
            // Only the owner's own group may be kept by an ordinary user; the mode still is.
        }
        ::fchmod(fd, FOldState.st_mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    FDone = true;
    if (Updating()) {
        // When the rename fails the new contents stay in the temporary file.
        if (::rename(FTempName.c_str(), FRealName.c_str()) != 0) FKeep = true;
        return;
    }
    // A new archive takes its name only if nothing has taken it meanwhile.
    if (::link(FTempName.c_str(), FRealName.c_str()) == 0) {
        ::unlink(FTempName.c_str());
        return;
    }
    if (errno == EEXIST) {
        FDone = false;
        throw EArchiveBusy(FArchiveName);
    }
    if (::rename(FTempName.c_str(), FRealName.c_str()) != 0) FKeep = true;
}

}  // namespace brevix
