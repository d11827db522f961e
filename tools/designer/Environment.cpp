#include "Environment.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "vcl/ClassRegistry.h"
#include "vcl/Exceptions.h"
#include "vcl/FileRoutines.h"
#include "vcl/Properties.h"
#include "vclui/Bitmap.h"
#include "vcldb/DBConnection.h"
#include "vcldb/DataSource.h"
#include "vcldb/PgConnection.h"
#include "vcldb/PgDataSet.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"

namespace designer {

namespace {

// The page of the platform's own components that a form of data-aware controls needs.
constexpr const char* kDataAccessPage = "Data Access";

class TStaging : public vcl::TDesignEnvironment {
public:
    void RegisterComponents(const std::string& Page, const std::vector<const vcl::TClassInfo*>& Classes) override {
        for (const vcl::TClassInfo* c : Classes) {
            if (c == nullptr || !c->CanCreate())
                throw vcl::EComponentError("Cannot register a class that cannot be created on page " + Page);
            Entries.push_back({Page, c, nullptr});
        }
    }
    std::vector<TPaletteEntry> Entries;
};

std::string UpperCase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

}  // namespace

std::string ResolvePackageName(const std::string& Package) {
    if (Package.find('/') != std::string::npos || Package.find(".so") != std::string::npos) return Package;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = self.parent_path().parent_path() / "lib" / ("lib" + Package + ".so");
        if (std::filesystem::exists(beside)) return beside.string();
    }
    return "lib" + Package + ".so";
}

TEnvironment::TEnvironment() {
    for (const vcl::TClassInfo* c : {&vcl::TDataSource::StaticClassInfo(), &vcl::TSQLiteConnection::StaticClassInfo(),
                                     &vcl::TSQLiteTable::StaticClassInfo(), &vcl::TSQLiteQuery::StaticClassInfo(),
                                     &vcl::TPgConnection::StaticClassInfo(), &vcl::TPgTable::StaticClassInfo()})
        FPalette.push_back({kDataAccessPage, c, nullptr});
}

TEnvironment::~TEnvironment() = default;

const vcl::TPackage& TEnvironment::Install(const std::string& Package) {
    auto package = std::make_unique<vcl::TPackage>(ResolvePackageName(Package));
    for (const auto& installed : FPackages)
        if (installed->Name() == package->Name())
            throw vcl::EComponentError("Package " + package->Name() + " is installed already");
    TStaging staging;
    package->Register(staging);
    // Two packages with a class of the same name are alternatives (brevixdb carries all
    // that brevix offers): an environment holds one of them.
    for (const TPaletteEntry& entry : staging.Entries)
        for (const TPaletteEntry& present : FPalette)
            if (vcl::CompareText(entry.Class->ClassName(), present.Class->ClassName()) == 0) {
                const std::string holder =
                    present.Package != nullptr ? "package " + present.Package->Name() : "the designer";
                throw vcl::EComponentError("Cannot install package " + package->Name() + ": " + holder +
                                           " is installed already and also registers " + entry.Class->ClassName() +
                                           ". The two are alternatives; install one of them.");
            }
    for (TPaletteEntry& entry : staging.Entries) {
        entry.Package = package.get();
        // Form files of the designer name these classes.
        if (vcl::GetClass(entry.Class->ClassName()) == nullptr) vcl::RegisterClass(*entry.Class);
        FPalette.push_back(entry);
    }
    FPackages.push_back(std::move(package));
    return *FPackages.back();
}

std::vector<TPaletteEntry> TEnvironment::PackageEntries() const {
    std::vector<TPaletteEntry> entries;
    std::copy_if(FPalette.begin(), FPalette.end(), std::back_inserter(entries),
                 [](const TPaletteEntry& e) { return e.Package != nullptr; });
    return entries;
}

const TPaletteEntry* TEnvironment::FindEntry(const std::string& ClassName) const {
    for (const TPaletteEntry& e : FPalette)
        if (vcl::CompareText(e.Class->ClassName(), ClassName) == 0) return &e;
    return nullptr;
}

QImage TEnvironment::PaletteBitmap(const TPaletteEntry& Entry) const {
    if (Entry.Package == nullptr) return {};
    try {
        vcl::TBitmap bitmap;
        bitmap.LoadFromResourceName(Entry.Package->Module(), UpperCase(Entry.Class->ClassName()));
        return bitmap.ToImage();
    } catch (const vcl::Exception&) {
        return {};
    }
}

}  // namespace designer
