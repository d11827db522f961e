// A stream over a descriptor the archive code opened itself, closed with the stream.
#pragma once

#include <unistd.h>

#include "vcl/Streams.h"

namespace brevix {

class TOwnedHandleStream : public vcl::THandleStream {
public:
    explicit TOwnedHandleStream(int fd) : THandleStream(fd) {}
    ~TOwnedHandleStream() override { ::close(Handle()); }
    TOwnedHandleStream(const TOwnedHandleStream&) = delete;
    TOwnedHandleStream& operator=(const TOwnedHandleStream&) = delete;
};

}  // namespace brevix
