#include "vcl/Packages.h"

#include <dlfcn.h>

namespace vcl {

namespace {

// The environment whose installation is running. Installations run on the designer's
// thread, one at a time; a Register routine that installs another package is refused.
TDesignEnvironment* installing = nullptr;

class TInstallation {
public:
    explicit TInstallation(TDesignEnvironment& Environment) {
        if (installing != nullptr) throw EComponentError("A package is being installed already");
        installing = &Environment;
    }
    ~TInstallation() { installing = nullptr; }
    TInstallation(const TInstallation&) = delete;
    TInstallation& operator=(const TInstallation&) = delete;
};

}  // namespace

void RegisterComponents(const std::string& Page, std::initializer_list<const TClassInfo*> Classes) {
    if (installing == nullptr)
        throw EComponentError("Cannot register components on page '" + Page +
                              "': no design environment is installing a package");
    installing->RegisterComponents(Page, std::vector<const TClassInfo*>(Classes));
}

TPackage::TPackage(const std::string& FileName) : FFileName(FileName) {
    FModule = LoadLibraryA(FileName);
    if (FModule == nullptr) {
        const char* reason = dlerror();
        throw EComponentError("Cannot load package " + FileName +
                              (reason != nullptr ? std::string(": ") + reason : ""));
    }
    const auto* info = static_cast<const TPackageInfo*>(GetProcAddress(FModule, kPackageInfoSymbol));
    if (info == nullptr || info->Magic != kPackageInfoMagic || info->Name == nullptr || info->Description == nullptr ||
        (info->RegisterCount > 0 && info->Register == nullptr)) {
        FreeLibrary(FModule);
        throw EComponentError(FileName + " is not a package");
    }
    FInfo = info;
}

// The library stays loaded for the rest of the process: what it registered as it loaded
// (classes, handlers kept by the platform libraries) points into its code, and is only
// let go when the platform libraries themselves are finalised.
TPackage::~TPackage() = default;

void TPackage::Register(TDesignEnvironment& Environment) const {
    TInstallation installation(Environment);
    for (unsigned int i = 0; i < FInfo->RegisterCount; ++i)
        if (FInfo->Register[i] != nullptr) FInfo->Register[i]();
}

}  // namespace vcl
