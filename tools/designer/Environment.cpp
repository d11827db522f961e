/*
 * Holds the palette and the packages behind it: the constructor enters the built-in classes, and
 * each successful Install appends the entries of one more package. Install works in stages: the
 * name becomes a file, the file's symbols are compared with those of the installed packages, the
 * library is loaded, and its registrations are gathered in a staging list. Only when no class name
 * clashes do they reach the palette, so a refusal leaves both FPalette and FPackages as they were.
 * Palette entries point at package objects that FPackages owns.
 */
#include "Environment.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "PackageSymbols.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Exceptions.h"
#include "vcl/FileRoutines.h"
#include "vcl/Properties.h"
#include "vclui/Bitmap.h"
#include "vclui/StdCtrls.h"
#include "vcldb/DBConnection.h"
#include "vcldb/DataSource.h"
#include "vcldb/PgConnection.h"
#include "vcldb/PgDataSet.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"

namespace designer {

namespace {

// The pages of the platform's own components: the plain controls a form is laid out
// with, and what a form of data-aware controls needs.
constexpr const char* kStandardPage = "Standard";
constexpr const char* kDataAccessPage = "Data Access";

// Collects what a package registers without touching the palette, so that Install can still refuse
// the package as a whole. Entries leave here with a null Package, which Install fills in.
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

// Changes only a to z, whatever the locale; other bytes pass through as they are.
std::string UpperCase(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// The package a library file holds, named as its file is: libbrevixdb.so is brevixdb.
std::string PackageNameOfFile(const std::string& FileName) {
    std::string name = std::filesystem::path(FileName).filename().string();
    if (name.rfind("lib", 0) == 0) name.erase(0, 3);
    // Cutting at the first ".so" drops a version suffix too: /opt/lib/libbrevixdb.so.2 gives
    // brevixdb.
    const size_t so = name.find(".so");
    if (so != std::string::npos) name.erase(so);
    return name;
}

// The file the dynamic loader loaded a package from.
std::string LoadedFile(const vcl::TPackage& Package) {
    // The name belongs to the loader's link map, so it is returned as a copy. With an empty result
    // RefuseAlternative finds neither the same file nor shared symbols for that package and goes
    // on to the next.
    link_map* map = nullptr;
    if (dlinfo(Package.Module(), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return {};
    return map->l_name;
}

std::string Demangled(const std::string& Symbol) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so the pointer must release it with free,
    // not delete.
    std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(Symbol.c_str(), nullptr, nullptr, &status),
                                                     &std::free);
    // A symbol that is not a mangled C++ name, such as an extern "C" function, gives a non-zero
    // status and is shown as it stands.
    return status == 0 && text != nullptr ? std::string(text.get()) : Symbol;
}

// Whether a demangled name belongs to the class ClassName ("brevix::TBrevix::Compress(...)").
bool MemberOf(const std::string& Symbol, const std::string& ClassName) {
    const std::string member = ClassName + "::";
    // The character before the match must end a scope or a word. For the class Table,
    // "db::Table::Open()" matches after the colon, while "db::PgTable::Open()" does not, since a
    // 'g' precedes it. The search goes on after a rejected hit because a later one may still
    // qualify.
    for (size_t at = Symbol.find(member); at != std::string::npos; at = Symbol.find(member, at + 1))
        if (at == 0 || Symbol[at - 1] == ':' || Symbol[at - 1] == ' ') return true;
    return false;
}

}  // namespace

std::string ResolvePackageName(const std::string& Package) {
    if (Package.find('/') != std::string::npos || Package.find(".so") != std::string::npos) return Package;
    std::error_code error;
    // The error code overload keeps a failed lookup from throwing; the bare name then goes to the
    // loader.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        // The first parent_path removes the program's name and the second its directory:
        // /opt/app/bin/designer leads to /opt/app/lib/libNAME.so.
        const std::filesystem::path beside = self.parent_path().parent_path() / "lib" / ("lib" + Package + ".so");
        if (std::filesystem::exists(beside)) return beside.string();
    }
    return "lib" + Package + ".so";
}

// The null Package marks these entries as built in: PackageEntries leaves them out and
// PaletteBitmap gives them no image.
TEnvironment::TEnvironment() {
    for (const vcl::TClassInfo* c :
         {&vcl::TLabel::StaticClassInfo(), &vcl::TButton::StaticClassInfo(), &vcl::TPanel::StaticClassInfo()})
        FPalette.push_back({kStandardPage, c, nullptr});
    for (const vcl::TClassInfo* c : {&vcl::TDataSource::StaticClassInfo(), &vcl::TSQLiteConnection::StaticClassInfo(),
                                     &vcl::TSQLiteTable::StaticClassInfo(), &vcl::TSQLiteQuery::StaticClassInfo(),
                                     &vcl::TPgConnection::StaticClassInfo(), &vcl::TPgTable::StaticClassInfo()})
        FPalette.push_back({kDataAccessPage, c, nullptr});
}

TEnvironment::~TEnvironment() = default;

void TEnvironment::RefuseAlternative(const std::string& File) const {
    // A bare name is found by the dynamic loader's search; the check after registration
    // still catches a class that both packages register.
    if (FPackages.empty() || File.find('/') == std::string::npos) return;
    const std::vector<std::string> candidate = ExportedDefinitionsOfFile(File);
    // Without symbols there is nothing to compare, so the decision falls to the loader and to the
    // checks in Install.
    if (candidate.empty()) return;
    for (const auto& installed : FPackages) {
        const std::string installedFile = LoadedFile(*installed);
        std::error_code error;
        // Compares the identity of the files, not their spelling, so a symbolic link to an
        // installed library is recognised too. A file that cannot be examined sets error and
        // counts as different.
        if (std::filesystem::equivalent(File, installedFile, error))
            throw vcl::EComponentError("Package " + installed->Name() + " is installed already");
        const std::vector<std::string> present = ExportedDefinitionsOfFile(installedFile);
        std::vector<std::string> shared;
        // set_intersection needs both ranges in the same sorted order, which ExportedDefinitions
        // provides. Demangling waits until afterwards because it would change that order.
        std::set_intersection(candidate.begin(), candidate.end(), present.begin(), present.end(),
                              std::back_inserter(shared));
        if (shared.empty()) continue;
        std::vector<std::string> names;
        std::transform(shared.begin(), shared.end(), std::back_inserter(names), Demangled);
        // Named by the first of the installed package's components whose code both hold.
        std::string what = "defines the same code (" + names.front() + ")";
        for (const TPaletteEntry& entry : FPalette) {
            if (entry.Package != installed.get()) continue;
            const std::string& className = entry.Class->ClassName();
            if (std::any_of(names.begin(), names.end(), [&](const std::string& n) { return MemberOf(n, className); })) {
                // The candidate is not loaded yet, so this is inferred from shared member
                // functions or data of the class, not from a registration.
                what = "also registers " + className;
                break;
            }
        }
        throw vcl::EComponentError("Cannot install package " + PackageNameOfFile(File) + ": package " +
                                   installed->Name() + " is installed already and " + what +
                                   ". The two are alternatives; install one of them.");
    }
}

const vcl::TPackage& TEnvironment::Install(const std::string& Package) {
    const std::string file = ResolvePackageName(Package);
    RefuseAlternative(file);
    auto package = std::make_unique<vcl::TPackage>(file);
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
        // The raw pointer stays good after the move into FPackages below: the unique_ptr changes
        // hands, but the package object keeps its address. For the same reason the reference
        // returned at the end survives later installs.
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

// Returns the first match, or nullptr. The pointer leads into FPalette, so a later Install, which
// may reallocate the vector, can invalidate it.
const TPaletteEntry* TEnvironment::FindEntry(const std::string& ClassName) const {
    for (const TPaletteEntry& e : FPalette)
        if (vcl::CompareText(e.Class->ClassName(), ClassName) == 0) return &e;
    return nullptr;
}

QImage TEnvironment::PaletteBitmap(const TPaletteEntry& Entry) const {
    if (Entry.Package == nullptr) return {};
    // A package without a usable bitmap is no error here: the null image makes the palette fall
    // back to a button with text only.
    try {
        vcl::TBitmap bitmap;
        bitmap.LoadFromResourceName(Entry.Package->Module(), UpperCase(Entry.Class->ClassName()));
        return bitmap.ToImage();
    } catch (const vcl::Exception&) {
        return {};
    }
}

}  // namespace designer
