// A memory stream whose writes fail the way a full device or a broken one makes them fail.
#pragma once

#include <cstdint>

#include "vcl/Streams.h"

namespace brevix::test {

class FailingStream : public vcl::TMemoryStream {
public:
    // Takes bytes up to `capacity` and then writes short (nothing at all once full),
    // as a full disk does.
    static FailingStream WithCapacity(int64_t capacity);
    // Raises std::runtime_error on write number `writeNumber` (from 1), as a broken
    // device may.
    static FailingStream ThrowingAtWrite(int writeNumber);

    int64_t Write(const void* buffer, int64_t n) override;

    int Writes() const { return FWrites; }

private:
    FailingStream(int64_t capacity, int throwAt) : FCapacity(capacity), FThrowAt(throwAt) {}
    int64_t FCapacity;
    int FThrowAt;
    int FWrites = 0;
};

}  // namespace brevix::test
