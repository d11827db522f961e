// Expand of arbitrary bytes: every method a header can name, with and without a key,
// with a progress handler that may cancel part-way.
//
// Option byte: bits 0-1 key, bit 2 accept unknown identifiers as the custom method,
// bit 3 progress handler, bits 4-7 the report on which it cancels (0: never).
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/Brevix.h"
#include "fuzz/FuzzSupport.h"

using namespace brevix;
using namespace brevix::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const uint8_t options = in.Byte();
    const bool withProgress = (options & 0x08) != 0;
    const int cancelAt = options >> 4;

    TBrevix component;
    component.SetKey(KeyFromBits(options));
    if (options & 0x04) component.OnRecognize = [](const std::string&, bool& recognized) { recognized = true; };
    int reports = 0;
    if (withProgress) {
        component.OnShowProgress = [&](int32_t& percentage) {
            Check(percentage >= 0 && percentage <= 100, "progress outside 0..100");
            if (++reports == cancelAt) percentage = -1;
        };
    }

    vcl::TMemoryStream source;
    LoadBytes(source, in.Rest(), in.RestSize());
    BudgetStream dest;
    bool finished = false;
    try {
        component.Expand(dest, source);
        finished = true;
    } catch (const vcl::Exception&) {
        // Damaged or refused input ends in one of the library's exceptions; that is fine.
    }

    // A forged size may reserve room only a bounded amount ahead of what was written.
    Check(dest.Capacity() <= 2 * dest.Size() + (16 << 20), "memory reserved far beyond the output");

    // Data with a header of a built-in method expands to exactly the size it records.
    if (finished && in.RestSize() >= 21 && std::memcmp(in.Rest(), "ZAVO\x1A", 5) == 0) {
        TBrevixHeader header{};
        std::memcpy(&header, in.Rest(), sizeof header);
        const std::string id(header.CompressID, 3);
        bool builtIn = false;
        for (int i = 0; i < kMethodCount; ++i) builtIn = builtIn || (i != coCustom && id == MethodIDs[i]);
        if (builtIn) Check(dest.Size() == std::max(header.OriginalSize, 0), "expanded to another size than recorded");
    }
    // Bytes without a stream header come back unchanged.
    const bool headerless = in.RestSize() < 21 || std::memcmp(in.Rest(), "ZAVO\x1A", 5) != 0;
    if (headerless && !withProgress) {
        Check(finished, "bytes without a header were refused");
        Check(dest.Bytes() == std::string(reinterpret_cast<const char*>(in.Rest()), in.RestSize()),
              "bytes without a header changed");
    }
    return 0;
}
