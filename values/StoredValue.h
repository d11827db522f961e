// One stored value of a compressed column: what form it is in, and the plain value it holds.
// The stored value is exactly what TBrevix::Compress writes for the plain value.
#pragma once

#include <cstdint>
#include <string>

#include "core/Brevix.h"

namespace brevix::values {

struct StoredForm {
    bool Coded = false;     // begins with a stream header; otherwise the bytes are the plain value
    std::string Method;     // the header's three-letter identifier (Coded only)
    bool Locked = false;    // the header says a key is needed
    int32_t PlainSize = 0;  // what the header records (Coded only)
};

StoredForm DescribeStored(const std::string& stored);

// The plain value. Damage, a missing or wrong key and an unknown method raise the component's
// exceptions; a value whose header declares more than `limit` bytes is refused before it is
// expanded, and one that would expand to more raises vcl::Exception too.
std::string ExpandValue(const std::string& stored, int32_t key, int64_t limit = INT64_MAX);

// What TBrevix::Compress writes for the plain value at the given level.
std::string CompressValue(const std::string& plain, TCodingMethod method, int32_t key,
                          TCompressionLevel level = clReference);

// The same with a component of the caller's (its key, its progress handler).
std::string ExpandValue(TBrevix& component, const std::string& stored, int64_t limit = INT64_MAX);
std::string CompressValue(TBrevix& component, const std::string& plain, TCodingMethod method);

// Expands into dest as the plain value comes out, so no more than the coder's own buffers
// is held however large it is.
void ExpandValueInto(TBrevix& component, const std::string& stored, vcl::TStream& dest);

// Raises for a value coded with an application's own method: without that application's
// handler the component would hand back nothing. Only the header (its first bytes) is read.
void RefuseApplicationMethod(const std::string& stored);

// A plain value that Expand would take for coded data: stored without a header it would
// not read back as itself.
bool LooksCoded(const std::string& plain);

}  // namespace brevix::values
