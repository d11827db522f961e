// The two packages are alternatives: the second is refused before it is loaded, told
// apart by the code both define, read from its file.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Environment.h"
#include "PackageSymbols.h"
#include "support/Files.h"

namespace {

bool IsLoaded(const std::string& path) {
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

// Installs First, then expects Second refused with a message naming First, unloaded.
void ExpectRefused(const std::string& First, const std::string& FirstName, const std::string& Second,
                   const std::string& SecondName) {
    designer::TEnvironment environment;
    environment.Install(First);
    ASSERT_FALSE(IsLoaded(Second));
    try {
        environment.Install(Second);
        FAIL() << SecondName << " was installed beside " << FirstName;
    } catch (const vcl::EComponentError& error) {
        EXPECT_EQ(error.Message(), "Cannot install package " + SecondName + ": package " + FirstName +
                                       " is installed already and also registers TBrevix. The two are "
                                       "alternatives; install one of them.");
    }
    EXPECT_FALSE(IsLoaded(Second)) << "the refused package was loaded";
    EXPECT_EQ(environment.Packages().size(), 1u);
    EXPECT_EQ(environment.PackageEntries().front().Package->Name(), FirstName);
}

TEST(Alternatives, BrevixDbIsRefusedBesideBrevixWithoutBeingLoaded) {
    ExpectRefused(BREVIX_PACKAGE, "brevix", BREVIXDB_PACKAGE, "brevixdb");
}

TEST(Alternatives, BrevixIsRefusedBesideBrevixDbWithoutBeingLoaded) {
    ExpectRefused(BREVIXDB_PACKAGE, "brevixdb", BREVIX_PACKAGE, "brevix");
}

TEST(Alternatives, APackageIsInstalledOnce) {
    designer::TEnvironment environment;
    environment.Install(BREVIX_PACKAGE);
    try {
        environment.Install(BREVIX_PACKAGE);
        FAIL() << "installed twice";
    } catch (const vcl::EComponentError& error) {
        EXPECT_EQ(error.Message(), "Package brevix is installed already");
    }
}

// The definitions come from the library file as it is; a damaged or foreign file gives
// what can be read of it, never a read outside the file (the sanitized build checks).
TEST(PackageSymbols, ReadFromTheFileAndSafeOnDamagedFiles) {
    const std::string image = brevix::test::ReadFile(BREVIX_PACKAGE);
    const std::vector<std::string> all = designer::ExportedDefinitions(image);
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(std::binary_search(all.begin(), all.end(), "_ZN6brevix7TBrevix15StaticClassInfoEv"));
    // What every package or module defines is no sign of shared code.
    for (const char* common : {"vcl_package_info", "brevix_resource_table", "_init", "_fini"})
        EXPECT_FALSE(std::binary_search(all.begin(), all.end(), common)) << common;
    // Only the library's own definitions: nothing it takes from vcl.
    EXPECT_FALSE(std::binary_search(all.begin(), all.end(),
                                    "_ZN3vcl10TComponent7SetNameERKNSt7__cxx1112basic_"
                                    "stringIcSt11char_traitsIcESaIcEEE"));

    const auto subset = [&](const std::vector<std::string>& part) {
        return std::includes(all.begin(), all.end(), part.begin(), part.end());
    };
    // Cut short anywhere: at most what the full file gives.
    for (size_t cut = 0; cut < image.size(); cut += image.size() / 97 + 1)
        EXPECT_TRUE(subset(designer::ExportedDefinitions(std::string_view(image).substr(0, cut)))) << cut;
    EXPECT_TRUE(subset(designer::ExportedDefinitions(std::string_view(image).substr(0, image.size() - 1))));

    // Bytes changed: in the header, the section table and everywhere else.
    std::string damaged = image;
    uint64_t sectionTable = 0;
    std::memcpy(&sectionTable, image.data() + 0x28, sizeof sectionTable);
    uint32_t state = 12345;
    for (int round = 0; round < 400; ++round) {
        damaged = image;
        for (int flip = 0; flip < 8; ++flip) {
            state = state * 1103515245u + 12345u;
            const size_t span = round % 3 == 0 ? 64 : round % 3 == 1 ? image.size() - sectionTable : image.size();
            const size_t base = round % 3 == 1 ? sectionTable : 0;
            damaged[base + (state >> 8) % span] ^= static_cast<char>(1u << (state % 8));
        }
        designer::ExportedDefinitions(damaged);
    }
    for (const std::string& foreign : {std::string(),
                                       std::string("\x7f"
                                                   "ELF"),
                                       std::string(4096, '\xff'), brevix::test::ReadFile(__FILE__)})
        EXPECT_TRUE(designer::ExportedDefinitions(foreign).empty());
    EXPECT_TRUE(designer::ExportedDefinitionsOfFile("/nonexistent/libnothing.so").empty());
}

}  // namespace
