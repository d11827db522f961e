// The design environment of the designer: the installed packages and the palette they
// filled, with the designer's own components on pages of their own: the plain controls
// (labels, buttons, panels) and the data-access components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "vcl/Packages.h"

namespace designer {

struct TPaletteEntry {
    std::string Page;
    const vcl::TClassInfo* Class = nullptr;
    // The package that registered the class; nullptr for the designer's own components.
    const vcl::TPackage* Package = nullptr;
};

class TEnvironment {
public:
    TEnvironment();
    ~TEnvironment();
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;

    // Loads the package (a path, or a bare name such as brevixdb looked for beside the
    // designer and then by the dynamic loader) and runs its Register routines. Two
    // packages that carry the same components are alternatives: a package whose file
    // defines code an installed package defines is refused with EComponentError naming
    // that package before it is loaded; one that registers a class an installed package
    // registers already is refused after its Register routines ran (it stays loaded).
    const vcl::TPackage& Install(const std::string& Package);

    const std::vector<std::unique_ptr<vcl::TPackage>>& Packages() const { return FPackages; }
    // Every palette entry: the designer's own first, then the packages' in registration order.
    const std::vector<TPaletteEntry>& Palette() const { return FPalette; }
    // The entries of the installed packages only.
    std::vector<TPaletteEntry> PackageEntries() const;
    const TPaletteEntry* FindEntry(const std::string& ClassName) const;

    // The palette bitmap of an entry: the BITMAP resource named after its class in
    // capitals in its package (a null image when there is none).
    QImage PaletteBitmap(const TPaletteEntry& Entry) const;

private:
    // Refuses, before it is loaded, a package file that defines code an installed package
    // defines too: it carries the same components, and loading it would put two copies of
    // that code into one process.
    void RefuseAlternative(const std::string& File) const;

    std::vector<std::unique_ptr<vcl::TPackage>> FPackages;
    std::vector<TPaletteEntry> FPalette;
};

// The file a bare package name stands for when it lies beside the designer
// (../lib/libNAME.so); the name itself otherwise.
std::string ResolvePackageName(const std::string& Package);

}  // namespace designer
