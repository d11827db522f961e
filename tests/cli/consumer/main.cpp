// Compresses and expands a string with LH5 and reads a resource from a module of its own.
#include <cstdio>
#include <string>

#include "core/Brevix.h"

// Only the public headers are installed: the engine's, the coders' and the archive code's stay behind.
#if __has_include("lz/LzhCode.h") || __has_include("archive/FileLists.h") ||                       \
                                                   __has_include("core/Rle.h") ||                  \
                                                                 __has_include("core/Engine.h") || \
                                                                               __has_include("core/ByteSum.h")
#error "internal headers are installed"
#endif

int main() {
    brevix::TBrevix component;
    std::string text;
    for (int i = 0; i < 200; ++i) text += "an application that links the installed library\n";
    const std::string packed = component.CompressString(text, brevix::coLZH5);
    if (packed.size() >= text.size() || component.ExpandString(packed) != text) {
        std::puts("round trip failed");
        return 1;
    }
    // The library's own exception class, raised inside it, is caught here by that class.
    std::string damaged = packed;
    damaged[13] ^= 0x55;  // the stored checksum
    try {
        component.ExpandString(damaged);
        std::puts("damaged data expanded");
        return 1;
    } catch (const brevix::EBadChecksum&) {
    }
    auto resource = component.LoadExpandedResource("GREETING", DATA_MODULE);
    const std::string greeting(static_cast<const char*>(resource->Memory()), static_cast<size_t>(resource->Size()));
    if (greeting != "Hello from a resource.\n") {
        std::puts("resource differs");
        return 1;
    }
    std::puts("round trip and resource ok");
    return 0;
}
