// The designer's reading of a package file's exported definitions over arbitrary bytes
// (a damaged library, or no ELF file at all): it must return without reading outside the
// bytes, with names sorted, unique, and taken from inside the image.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "PackageSymbols.h"
#include "fuzz/FuzzSupport.h"

using namespace brevix::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto names = designer::ExportedDefinitions(std::string_view(reinterpret_cast<const char*>(data), size));
    Check(std::is_sorted(names.begin(), names.end()), "names sorted");
    Check(std::adjacent_find(names.begin(), names.end()) == names.end(), "names unique");
    for (const auto& name : names) Check(!name.empty() && name.size() < size, "a name lies inside the image");
    return 0;
}
