// A coding run on a thread of its own that writes what it produces into a pipe, so that a
// Python reader takes the output in pieces while the run goes on: memory stays bounded by
// the pipe, whatever the size of the data. The run needs no interpreter lock (it reads
// file descriptors), and it ends early once the reader closes its end (the next write fails).
#pragma once

#include <exception>
#include <functional>
#include <thread>

#include "vcl/Streams.h"

namespace brevix::python {

class PipeWorker {
public:
    // Makes the pipe and starts `run`, which writes into the stream it is given.
    explicit PipeWorker(std::function<void(vcl::TStream&)> run);
    // Closes the reading end first, so the run cannot be left blocked, then waits for it.
    ~PipeWorker();
    PipeWorker(const PipeWorker&) = delete;
    PipeWorker& operator=(const PipeWorker&) = delete;

    // The reading end; it stays open until CloseReader or destruction.
    int ReadFd() const { return FReadFd; }
    void CloseReader();
    // Waits for the run to end and raises what it raised (once). Call it without the GIL.
    void Finish();

private:
    int FReadFd = -1;
    std::thread FThread;
    std::exception_ptr FError;
    bool FFinished = false;
};

}  // namespace brevix::python
