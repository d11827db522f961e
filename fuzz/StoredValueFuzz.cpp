// The stored-value layer on arbitrary bytes: describing a value never fails; expanding it
// within a limit ends in the plain value or one of the library's errors, never in a value
// larger than the limit or than the size its header declares; a header that declares more
// than the limit is refused as such, before anything is expanded; and expanding into a
// stream gives the same bytes as expanding into memory.
//
// Option byte: bits 0-1 key (KeyFromBits), bit 2 a small limit.
#include <algorithm>
#include <cstdint>
#include <string>

#include "core/Brevix.h"
#include "fuzz/FuzzSupport.h"
#include "values/StoredValue.h"

using namespace brevix;
using namespace brevix::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const uint8_t options = in.Byte();
    const int32_t key = KeyFromBits(options);
    const int64_t limit = (options & 0x04) != 0 ? 4096 : kOutputBudget;
    const std::string stored(reinterpret_cast<const char*>(in.Rest()), in.RestSize());
    const values::StoredForm form = values::DescribeStored(stored);
    const bool declaresTooMuch = form.Coded && form.PlainSize > limit;

    TBrevix component;
    component.SetKey(key);
    std::string plain;
    try {
        plain = values::ExpandValue(component, stored, limit);
    } catch (const vcl::Exception& e) {
        if (declaresTooMuch)
            Check(e.Message().find("declares") != std::string::npos, "refused, but not by the declared size");
        return 0;
    }
    Check(!declaresTooMuch, "a value that declares more than the limit was expanded");
    Check(static_cast<int64_t>(plain.size()) <= limit, "a value beyond the limit");
    if (form.Coded)
        Check(static_cast<int64_t>(plain.size()) <= std::max(form.PlainSize, 0), "a value beyond its declared size");
    else Check(plain == stored, "a value without a header is not itself");
    vcl::TMemoryStream streamed;
    values::ExpandValueInto(component, stored, streamed);
    Check(streamed.Size() == static_cast<int64_t>(plain.size()) &&
              std::equal(plain.begin(), plain.end(), static_cast<const char*>(streamed.Memory())),
          "expanding into a stream gave other bytes");
    return 0;
}
