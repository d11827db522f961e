#include "Worker.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Buffers.h"

namespace brevix::python {

PipeWorker::PipeWorker(std::function<void(vcl::TStream&)> run) {
    // A socket pair rather than a pipe: its writes can refuse a closed reader without the
    // signal that would end the whole process where SIGPIPE is not ignored.
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        throw vcl::EInOutError(std::string("cannot make a pipe: ") + std::strerror(errno), errno);
    FReadFd = fds[0];
    const int writeFd = fds[1];
    FThread = std::thread([this, writeFd, run = std::move(run)]() {
        try {
            PipeOutput out(writeFd);
            run(out);
        } catch (...) {
            FError = std::current_exception();
        }
        // The reader sees the end of the data.
        ::close(writeFd);
    });
}

PipeWorker::~PipeWorker() {
    CloseReader();
    if (FThread.joinable()) FThread.join();
}

void PipeWorker::CloseReader() {
    if (FReadFd >= 0) ::close(FReadFd);
    FReadFd = -1;
}

void PipeWorker::Finish() {
    if (FThread.joinable()) FThread.join();
    if (FFinished) return;
    FFinished = true;
    if (FError) std::rethrow_exception(FError);
}

}  // namespace brevix::python
