// Each decoder alone through DoExpand, with arbitrary coded bytes, expected size,
// stored checksum and lock flag, and trailing bytes it must not read.
//
// Layout: method byte (low 3 bits, taken modulo 5), option byte (bits 0-1 key, bit 2
// locked, bits 3-6 trailing bytes), expected size (4 bytes), stored checksum (4 bytes),
// then the coded bytes.
#include <algorithm>
#include <cstdint>

#include "core/Brevix.h"
#include "fuzz/FuzzSupport.h"

using namespace brevix;
using namespace brevix::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const auto method = static_cast<TCodingMethod>((in.Byte() & 7) % 5);
    const uint8_t options = in.Byte();
    const auto expectedSize = static_cast<int32_t>(in.U32());
    const auto storedChecksum = static_cast<int32_t>(in.U32());
    const int32_t lockFlag = (options & 0x04) ? kLockedFlag : 0;

    TBrevix component;
    component.SetKey(KeyFromBits(options));

    // Trailing bytes stand for the next archive entry: the decoder may read only the
    // coded bytes it was given.
    const size_t coded = in.RestSize();
    const size_t trailing = std::min<size_t>((options >> 3) & 15, coded);
    const auto sourceSize = static_cast<int32_t>(coded - trailing);
    vcl::TMemoryStream source;
    LoadBytes(source, in.Rest(), coded);
    CountingSink dest;

    bool finished = false;
    try {
        component.DoExpand(dest, source, sourceSize, expectedSize, storedChecksum, method, MethodIDs[method], lockFlag);
        finished = true;
    } catch (const vcl::Exception&) {
    }
    Check(source.Position() <= sourceSize, "decoder read past its coded bytes");

    // Every built-in decoder reports success only for output of exactly the expected size.
    if (finished && method != coCustom)
        Check(dest.Size() == std::max(expectedSize, 0), "expansion reported success with output of another length");
    return 0;
}
