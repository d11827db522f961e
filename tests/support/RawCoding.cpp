/*
 * Runs ProcessStreams between two memory streams under a fresh component, so no settings carry
 * over from one call to the next.
 */
#include "support/RawCoding.h"

#include <climits>

#include "core/Brevix.h"
#include "core/Engine.h"
#include "support/MemoryIo.h"

namespace brevix::test {

std::string RawCode(TCodingMethod method, const std::string& input, int32_t key) {
    TBrevix c;
    c.SetKey(key);
    vcl::TMemoryStream source, dest;
    Fill(source, input);
    int32_t sum = 0;
    // INT32_MAX stands where RawExpand passes the real coded size, so the input is read to its end
    // rather than to a given count.
    ProcessStreams(c, dest, source, INT32_MAX, 0, method, sum, cmCompress, false);
    return Contents(dest);
}

std::string RawExpand(TCodingMethod method, const std::string& coded, int32_t size, int32_t key, int32_t* checksum) {
    TBrevix c;
    c.SetKey(key);
    vcl::TMemoryStream source, dest;
    Fill(source, coded);
    int32_t sum = 0;
    // The last argument is true only for a nonzero key, so plain data is not unscrambled. The
    // coded size is narrowed to int32_t and must fit it.
    ProcessStreams(c, dest, source, static_cast<int32_t>(coded.size()), size, method, sum, cmExpand, key != 0);
    if (checksum != nullptr) *checksum = sum;
    return Contents(dest);
}

}  // namespace brevix::test
