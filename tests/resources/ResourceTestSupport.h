// Helpers shared by the resource test programs.
#pragma once

#include <dlfcn.h>

#include <string>

#include "support/Files.h"
#include "vcl/Streams.h"

namespace resource_test {

using brevix::test::ReadFile;

// Everything from the stream's current position to its end.
inline std::string ReadRest(vcl::TStream& stream) {
    std::string bytes(static_cast<size_t>(stream.Size() - stream.Position()), '\0');
    if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

// Whether the dynamic loader holds the module now (asking takes no lasting reference).
inline bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

}  // namespace resource_test
