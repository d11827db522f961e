/*
 * Finds a named resource in the table a module exports and presents its bytes as a memory stream.
 * Construction looks the resource up, takes a module reference, and then points the inherited
 * stream at the table's own bytes, so nothing is copied. Reading and seeking come from
 * TCustomMemoryStream, while Write is refused.
 */
#include "vcl/ResourceStream.h"

#include <cstring>

namespace vcl {

namespace {

bool SameTextAscii(const char* a, const std::string& b) {
    const size_t length = std::strlen(a);
    // Equal lengths let one index serve both strings below. Bytes outside A-Z must match exactly.
    if (length != b.size()) return false;
    for (size_t i = 0; i < length; ++i) {
        auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
        if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

}  // namespace

bool FindResource(HMODULE Module, const std::string& ResName, const std::string& ResType, const unsigned char*& Data,
                  int64_t& Size) {
    const auto* table = static_cast<const BrevixResourceTable*>(GetProcAddress(Module, kResourceTableSymbol));
    if (table == nullptr || table->Magic != kResourceTableMagic) return false;
    for (unsigned int i = 0; i < table->Count; ++i) {
        const BrevixResourceEntry& entry = table->Entries[i];
        if (SameTextAscii(entry.Type, ResType) && SameTextAscii(entry.Name, ResName)) {
            // The outputs are set only on a match, and the first of several equal entries wins.
            Data = entry.Data;
            Size = static_cast<int64_t>(entry.Size);
            return true;
        }
    }
    return false;
}

TResourceStream::TResourceStream(HMODULE Instance, const std::string& ResName, const std::string& ResType) {
    const unsigned char* data = nullptr;
    int64_t size = 0;
    if (!FindResource(Instance, ResName, ResType, data, size)) throw EResNotFound("Resource " + ResName + " not found");
    FModule = AcquireModule(Instance);
    // A throw here skips the destructor, so FreeLibrary is not called for a reference that was
    // never obtained.
    if (FModule == nullptr) throw EResNotFound("Resource " + ResName + " not found");
    SetPointer(data, size);
}

TResourceStream::~TResourceStream() { FreeLibrary(FModule); }

int64_t TResourceStream::Write(const void*, int64_t) {
    throw EStreamError("Cannot write to a read-only resource stream");
}

}  // namespace vcl
