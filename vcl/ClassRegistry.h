// The class registry: the classes a form file may name, found by class name.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "vcl/Export.h"
#include "vcl/Properties.h"

namespace vcl {

// Makes a class known by its name (ignoring case). Registering the same class again is
// harmless; another class under a taken name raises EFilerError.
VCL_API void RegisterClass(const TClassInfo& cls);
VCL_API void RegisterClasses(std::initializer_list<const TClassInfo*> classes);
template <class... C>
void RegisterClasses() {
    (RegisterClass(C::StaticClassInfo()), ...);
}
VCL_API void UnRegisterClass(const TClassInfo& cls);

// The registered class of that name, or nullptr.
VCL_API const TClassInfo* GetClass(const std::string& name);
// The registered class of that name; EClassNotFound "Class TX not found" when none.
VCL_API const TClassInfo& FindClass(const std::string& name);

// Keeps classes registered while it lives: a static one in a library registers them for
// as long as the library is loaded. A name already taken by another class is left to
// that class (a static object must not throw).
class VCL_API TClassRegistration {
public:
    TClassRegistration(std::initializer_list<const TClassInfo*> classes);
    ~TClassRegistration();
    TClassRegistration(const TClassRegistration&) = delete;
    TClassRegistration& operator=(const TClassRegistration&) = delete;

private:
    std::vector<const TClassInfo*> FRegistered;
};

}  // namespace vcl
