// Read-only streams over resources that a module carries in its resource table.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/Export.h"
#include "vcl/Modules.h"
#include "vcl/Streams.h"

// The table a module carries, written by the brevix-rc tool and reached through one exported
// symbol. The layout is shared with the generated sources: change both or neither.
extern "C" {
struct VCL_API BrevixResourceEntry {
    const char* Type;
    const char* Name;
    const unsigned char* Data;
    unsigned long long Size;
};
struct VCL_API BrevixResourceTable {
    unsigned int Magic;
    unsigned int Count;
    const BrevixResourceEntry* Entries;
};
}

namespace vcl {

inline constexpr const char* kResourceTableSymbol = "brevix_resource_table";
inline constexpr unsigned int kResourceTableMagic = 0x31585242;  // "BRX1"

// The bytes of resource ResName of type ResType in Module's own table (types and names
// compare ignoring ASCII case). Returns false when the module carries no such resource.
VCL_API bool FindResource(HMODULE Module, const std::string& ResName, const std::string& ResType,
                          const unsigned char*& Data, int64_t& Size);

// A read-only stream over a resource of a loaded module, positioned at 0. Raises EResNotFound
// when the module has no such resource. The stream holds its own reference on the module, so
// the bytes stay readable for the stream's whole life even when the caller frees the module.
class VCL_API TResourceStream : public TCustomMemoryStream {
public:
    TResourceStream(HMODULE Instance, const std::string& ResName, const std::string& ResType);
    ~TResourceStream() override;
    TResourceStream(const TResourceStream&) = delete;
    TResourceStream& operator=(const TResourceStream&) = delete;

    // Always raises EStreamError: resources are read-only.
    int64_t Write(const void* buffer, int64_t n) override;

private:
    HMODULE FModule = nullptr;
};

}  // namespace vcl
