// Compressed data carried in the resource table of a module.
#include "core/Brevix.h"
#include "vcl/Modules.h"
#include "vcl/ResourceStream.h"

namespace brevix {

namespace {

constexpr const char* kResourceType = "TBREVIX";

// Any function of the component's own code: its address tells which module holds the
// component (the shared library, or the program the component is linked into).
void OwnModuleMarker() {}

// Gives back a module reference on every way out of a scope.
class TModuleReference {
public:
    explicit TModuleReference(vcl::HMODULE module) : FModule(module) {}
    ~TModuleReference() { vcl::FreeLibrary(FModule); }
    TModuleReference(const TModuleReference&) = delete;
    TModuleReference& operator=(const TModuleReference&) = delete;

private:
    vcl::HMODULE FModule;
};

}  // namespace

std::unique_ptr<vcl::TStream> TBrevix::LoadCompressedResource(const std::string& ResourceName,
                                                              const std::string& ModuleName) {
    if (ModuleName.empty()) {
        vcl::HMODULE own = vcl::GetModuleHandleFromAddress(reinterpret_cast<const void*>(&OwnModuleMarker));
        return std::make_unique<vcl::TResourceStream>(own, ResourceName, kResourceType);
    }
    vcl::HMODULE loaded = vcl::LoadLibraryA(ModuleName);
    if (loaded == nullptr) throw vcl::Exception("Could not load " + ModuleName + " DLL");
    // The stream takes a reference of its own, so this one goes whether or not it opens.
    TModuleReference release(loaded);
    return std::make_unique<vcl::TResourceStream>(loaded, ResourceName, kResourceType);
}

std::unique_ptr<vcl::TMemoryStream> TBrevix::LoadExpandedResource(const std::string& ResourceName,
                                                                  const std::string& ModuleName) {
    auto result = std::make_unique<vcl::TMemoryStream>();
    std::unique_ptr<vcl::TStream> resource = LoadCompressedResource(ResourceName, ModuleName);
    if (resource->Size() == 0) throw vcl::EResNotFound("Could not load resource: " + ResourceName);
    Expand(*result, *resource);
    result->SetPosition(0);
    return result;
}

}  // namespace brevix
