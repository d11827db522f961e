// Inputs and outputs of the commands: files, standard input and output, nowhere.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vcl/Streams.h"

namespace brevix::cli {

// "-" stands for standard input or output.
inline bool IsStandardStream(const std::string& name) { return name == "-"; }

// The whole of standard input, which may be a pipe: the component needs the source's size.
// It is kept in an unnamed temporary file, so memory stays small whatever comes. More than
// `limit` bytes are refused as soon as they arrive.
std::unique_ptr<vcl::TStream> ReadStandardInput(int64_t limit);

// An input file, or standard input for "-" (at most `limit` bytes). Errors are vcl::EFOpenError.
std::unique_ptr<vcl::TStream> OpenInput(const std::string& name, int64_t limit = INT64_MAX);

// Writes to a file descriptor that may not seek (a pipe or a terminal). Asking for the
// position gives the number of bytes written; any other seek is an error.
class SequentialOutput : public vcl::TStream {
public:
    explicit SequentialOutput(int fd) : FFd(fd) {}
    int64_t Read(void*, int64_t) override;
    int64_t Write(const void* buffer, int64_t n) override;
    int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override;
    int64_t Size() override { return FWritten; }

private:
    int FFd;
    int64_t FWritten = 0;
};

// Counts and drops what is written: the destination of `test`.
class NullOutput : public vcl::TStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t n) override;
    int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override;
    int64_t Size() override { return FSize; }

private:
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

// The output of compress and expand. A regular file is written under a temporary name in
// the same directory and renamed over OUTPUT only by Commit, so a failed run never leaves
// half-written or unchecked data under the output's name and never destroys an older file.
// "-" is standard output; another existing non-regular file (/dev/null, a FIFO) is written
// directly.
class OutputTarget {
public:
    explicit OutputTarget(std::string name);
    ~OutputTarget();
    OutputTarget(const OutputTarget&) = delete;
    OutputTarget& operator=(const OutputTarget&) = delete;

    vcl::TStream& Stream() { return *FStream; }
    // Whether the stream can seek back (the compressor rewrites its header).
    bool Seekable() const { return FSeekable; }
    bool IsTerminal() const;
    void Commit();

private:
    std::string FName;
    std::string FTemporary;
    int FTemporarySlot = -1;  // noted for removal on a signal
    int FFd = -1;
    bool FOwnsFd = false;
    bool FSeekable = false;
    std::unique_ptr<vcl::TStream> FStream;
};

}  // namespace brevix::cli
