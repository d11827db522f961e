// Loaded modules: shared objects opened at run time, and the module that holds a piece of code.
#pragma once

#include <string>
#include "vcl/Export.h"

namespace vcl {

// A loaded module (shared object or the program itself); nullptr stands for none.
using HMODULE = void*;

// Loads a shared object by the usual search of the dynamic loader (a name with a '/' is a
// path). Returns nullptr when it cannot be loaded. Each successful call takes one reference.
VCL_API HMODULE LoadLibraryA(const std::string& ModuleName);

// Gives back a reference taken by LoadLibraryA; the module is unloaded with its last one.
VCL_API bool FreeLibrary(HMODULE Module);

// The module that holds the code or data at Address, or nullptr when no loaded module does.
// Takes no reference: the module stays loaded while its code is in use.
VCL_API HMODULE GetModuleHandleFromAddress(const void* Address);

// Takes one more reference on a module that is loaded already (to be given back with
// FreeLibrary). Returns nullptr when that is not possible.
VCL_API HMODULE AcquireModule(HMODULE Module);

// The address of the symbol Name when the module itself defines it; nullptr when it does
// not, even if one of the libraries it depends on does.
VCL_API void* GetProcAddress(HMODULE Module, const std::string& Name);

}  // namespace vcl
