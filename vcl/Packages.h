// Packages: shared libraries that a design environment installs to put their components
// on its palette.
//
// A package exports one C symbol, vcl_package_info, a TPackageInfo with its name, the
// description line shown in the environment's package list and the Register routines of
// its modules in the order they run. A Register routine calls RegisterComponents, which
// reports to the environment that is installing the package; applications that merely
// use a package never call them.
//
//   void Register() { vcl::RegisterComponents("Gadgets", {&TGadget::StaticClassInfo()}); }
//   const vcl::TPackageRegisterProc registers[] = {&Register};
//   extern "C" VCL_PACKAGE_EXPORT const vcl::TPackageInfo vcl_package_info = {
//       vcl::kPackageInfoMagic, "gadgets", "Gadget components", 1, registers};
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "vcl/Exceptions.h"
#include "vcl/Export.h"
#include "vcl/Modules.h"

// Protected: each package has this symbol, and a package that shares a process with
// another (or with a program that defines one) must keep its own.
#define VCL_PACKAGE_EXPORT __attribute__((visibility("protected")))

namespace vcl {

class TClassInfo;

using TPackageRegisterProc = void (*)();

// The layout is read across library boundaries: change it only with the magic number.
extern "C" {
struct TPackageInfo {
    unsigned int Magic;
    const char* Name;
    const char* Description;
    unsigned int RegisterCount;
    const TPackageRegisterProc* Register;
};
}

inline constexpr const char* kPackageInfoSymbol = "vcl_package_info";
inline constexpr unsigned int kPackageInfoMagic = 0x31504B42;  // "BKP1"

// Raised by RegisterComponents outside an installation, and for packages that cannot be
// loaded or are not packages.
class VCL_API EComponentError : public Exception {
public:
    using Exception::Exception;
};

// The design environment's side of an installation: it hears of every registration.
class VCL_API TDesignEnvironment {
public:
    virtual ~TDesignEnvironment() = default;
    virtual void RegisterComponents(const std::string& Page, const std::vector<const TClassInfo*>& Classes) = 0;
};

// Puts Classes on the palette page Page of the environment installing the package.
// Raises EComponentError when no environment is installing one.
VCL_API void RegisterComponents(const std::string& Page, std::initializer_list<const TClassInfo*> Classes);

// A loaded package: the library and its description. The library is never unloaded, not
// even when the package is refused: its load-time registrations point into its code.
class VCL_API TPackage {
public:
    // Loads the library (the dynamic loader's search for a bare name) and checks that it
    // is a package. Raises EComponentError naming the file otherwise.
    explicit TPackage(const std::string& FileName);
    ~TPackage();
    TPackage(const TPackage&) = delete;
    TPackage& operator=(const TPackage&) = delete;

    const std::string& FileName() const { return FFileName; }
    std::string Name() const { return FInfo->Name; }
    std::string Description() const { return FInfo->Description; }
    HMODULE Module() const { return FModule; }

    // Runs the Register routines in order with Environment as the one RegisterComponents
    // reports to. An exception of a routine stops the installation and passes through.
    void Register(TDesignEnvironment& Environment) const;

private:
    std::string FFileName;
    HMODULE FModule = nullptr;
    const TPackageInfo* FInfo = nullptr;
};

}  // namespace vcl
