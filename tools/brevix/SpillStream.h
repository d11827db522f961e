// A stream kept in memory up to a limit and in a temporary file past it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "vcl/Streams.h"

namespace brevix::cli {

class SpillStream : public vcl::TStream {
public:
    // Past `memoryLimit` bytes the data moves to a file in `directory` that has no name
    // from the start (or loses it at once), so it goes with the stream, however the
    // program ends.
    SpillStream(std::string directory, int64_t memoryLimit);
    ~SpillStream() override;
    SpillStream(const SpillStream&) = delete;
    SpillStream& operator=(const SpillStream&) = delete;

    int64_t Read(void* buffer, int64_t n) override;
    int64_t Write(const void* buffer, int64_t n) override;
    int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t newSize) override;

    bool Spilled() const { return FFile != nullptr; }

private:
    vcl::TStream& Current();
    void MoveToFile();

    std::string FDirectory;
    int64_t FLimit;
    vcl::TMemoryStream FMemory;
    int FHandle = -1;
    std::unique_ptr<vcl::THandleStream> FFile;
};

}  // namespace brevix::cli
