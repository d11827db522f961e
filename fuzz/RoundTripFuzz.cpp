// Round trips of arbitrary data: Compress then Expand through the stream header, and
// DoCompress then DoExpand without one (so short inputs reach the coders too), for
// every built-in method, with and without a key; the LZ methods at every compression
// level, one component coding them all in turn (so no level may leave anything behind
// that changes the next run).
//
// Option byte: bits 0-2 method (modulo 5; the custom method without handlers stores),
// bits 3-4 key. The rest is the data.
#include <cstdint>
#include <string>

#include "core/Brevix.h"
#include "fuzz/FuzzSupport.h"

using namespace brevix;
using namespace brevix::fuzz;

namespace {

void RoundTrip(TBrevix& component, TCodingMethod method, const uint8_t* data, size_t size) {
    const std::string original(reinterpret_cast<const char*>(data), size);
    {
        vcl::TMemoryStream source;
        LoadBytes(source, data, size);
        BudgetStream packed;
        component.Compress(packed, source, method);
        // Coding never grows the data. Stored data gets a header only under a key, or
        // when it begins with the signature (so that it cannot pass for a header).
        const bool headed = component.Key() != 0 || (original.size() >= 21 && original.rfind("ZAVO\x1A", 0) == 0);
        const int64_t limit = static_cast<int64_t>(original.size()) + (headed ? kHeaderSize : 0);
        Check(packed.Size() <= limit, "compressed result larger than allowed");

        packed.SetPosition(0);
        BudgetStream unpacked;
        component.Expand(unpacked, packed);
        Check(unpacked.Bytes() == original, "Compress then Expand changed the data");
    }

    if (method == coCustom) return;
    vcl::TMemoryStream source;
    LoadBytes(source, data, size);
    BudgetStream coded;
    std::string id = MethodIDs[method];
    int32_t checksum = 0;
    try {
        component.DoCompress(coded, source, method, id, checksum);
    } catch (const EUnableToCompress&) {
        return;  // the coder could not stay within the input's size
    }
    coded.SetPosition(0);
    BudgetStream expanded;
    const int32_t lockFlag = component.Key() != 0 ? kLockedFlag : 0;
    component.DoExpand(expanded, coded, static_cast<int32_t>(coded.Size()), static_cast<int32_t>(original.size()),
                       checksum, method, id, lockFlag);
    Check(expanded.Bytes() == original, "DoCompress then DoExpand changed the data");
    Check(coded.Position() == coded.Size(), "expansion left coded bytes unread");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const uint8_t options = in.Byte();
    const auto method = static_cast<TCodingMethod>((options & 7) % 5);

    TBrevix component;
    component.SetKey(KeyFromBits(options >> 3));
    if (method != coLZH && method != coLZH5) {
        RoundTrip(component, method, in.Rest(), in.RestSize());
        return 0;
    }
    for (const TLevelInfo& level : kLevels) {
        component.SetCompressionLevel(level.Level);
        RoundTrip(component, method, in.Rest(), in.RestSize());
    }
    return 0;
}
