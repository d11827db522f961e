#include "vcl/Modules.h"

#include <dlfcn.h>
#include <link.h>

namespace vcl {

namespace {

link_map* LinkMapOf(HMODULE Module) {
    link_map* map = nullptr;
    if (Module == nullptr || dlinfo(Module, RTLD_DI_LINKMAP, &map) != 0) return nullptr;
    return map;
}

bool IsProgram(const link_map* map) {
    if (map->l_name == nullptr || map->l_name[0] == '\0') return true;
    return map == LinkMapOf(dlopen(nullptr, RTLD_LAZY));
}

}  // namespace

HMODULE LoadLibraryA(const std::string& ModuleName) {
    // An empty name would give the program's global scope, which is no library.
    if (ModuleName.empty()) return nullptr;
    return dlopen(ModuleName.c_str(), RTLD_NOW | RTLD_LOCAL);
}

bool FreeLibrary(HMODULE Module) { return Module != nullptr && dlclose(Module) == 0; }

HMODULE GetModuleHandleFromAddress(const void* Address) {
    Dl_info info{};
    link_map* map = nullptr;
    if (dladdr1(Address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || map == nullptr) return nullptr;
    if (IsProgram(map)) return dlopen(nullptr, RTLD_LAZY);
    // Reopening by name only finds the loaded object; the reference it takes is given back
    // at once, the object being held by the code that runs in it.
    HMODULE handle = dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle;
}

HMODULE AcquireModule(HMODULE Module) {
    const link_map* map = LinkMapOf(Module);
    if (map == nullptr) return nullptr;
    if (IsProgram(map)) return dlopen(nullptr, RTLD_LAZY);
    return dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD);
}

void* GetProcAddress(HMODULE Module, const std::string& Name) {
    const link_map* map = LinkMapOf(Module);
    if (map == nullptr) return nullptr;
    // dlsym goes on into the module's dependencies (and, for the program, into every
    // library loaded with it): accept only what the module defines itself.
    void* symbol = dlsym(Module, Name.c_str());
    Dl_info info{};
    link_map* owner = nullptr;
    if (symbol == nullptr || dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0)
        return nullptr;
    return owner == map ? symbol : nullptr;
}

}  // namespace vcl
