// The two packages as a design environment sees them: their description, what their
// Register routines put on the palette, and the palette bitmaps they carry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vcl/Packages.h"
#include "vcl/Properties.h"
#include "vcl/ResourceStream.h"
#include "vclui/Bitmap.h"

namespace {

using Registration = std::pair<std::string, std::string>;  // page, class

// Stands in for the designer's palette: handed to a package's Register, it keeps a page and class
// pair for each class reported, in the order of the reports. The tests compare the whole vector,
// so a missing, extra or reordered class fails them.
class TRecorder : public vcl::TDesignEnvironment {
public:
    void RegisterComponents(const std::string& Page, const std::vector<const vcl::TClassInfo*>& Classes) override {
        // The pair holds its own strings, so checking it later needs no class pointer. An empty
        // class list adds nothing.
        for (const vcl::TClassInfo* c : Classes) Registered.emplace_back(Page, c->ClassName());
    }
    std::vector<Registration> Registered;
};

TEST(RegisterComponents, OutsideAnInstallationIsAClearError) {
    try {
        // Even an empty class list must throw: the error comes from the absent environment, not
        // from a class in the list.
        vcl::RegisterComponents("Brevix", {});
        FAIL() << "no error";
    } catch (const vcl::EComponentError& error) {
        EXPECT_NE(error.Message().find("no design environment"), std::string::npos) << error.Message();
    }
}

TEST(RegisterComponents, AFailedInstallationLeavesNoEnvironmentBehind) {
    // Throws in the middle of Register, so the exception has to pass out through the package to
    // the caller.
    struct TRefusing : vcl::TDesignEnvironment {
        void RegisterComponents(const std::string&, const std::vector<const vcl::TClassInfo*>&) override {
            throw vcl::EComponentError("refused");
        }
    } refusing;
    vcl::TPackage package(BREVIX_PACKAGE);
    EXPECT_THROW(package.Register(refusing), vcl::EComponentError);
    // The refused installation is over: a later call has no environment to report to,
    // and a new installation reports to its own.
    EXPECT_THROW(vcl::RegisterComponents("Brevix", {}), vcl::EComponentError);
    // The same package object is registered again, which shows that a refusal does not use it up.
    // The single entry expected below is TBrevix.
    TRecorder recorder;
    package.Register(recorder);
    EXPECT_EQ(recorder.Registered.size(), 1u);
}

TEST(Packages, WhatIsNoPackageIsRefusedNamingTheFile) {
    const struct {
        std::string File;
        std::string Message;
    } cases[] = {
        {"/nonexistent/libnothing.so", "Cannot load package /nonexistent/libnothing.so"},
        {VCL_LIBRARY, std::string(VCL_LIBRARY) + " is not a package"},
    };
    for (const auto& c : cases) {
        try {
            vcl::TPackage package(c.File);
            // ADD_FAILURE lets the loop go on to the next case, where FAIL would leave the test at
            // once.
            ADD_FAILURE() << c.File << " loaded";
        } catch (const vcl::EComponentError& error) {
            // rfind with position 0 matches only at the start, so this is a prefix test: whatever
            // follows the expected words, such as a loader's own reason, may vary.
            EXPECT_EQ(error.Message().rfind(c.Message, 0), 0u) << error.Message();
        }
    }
}

TEST(Packages, BrevixPutsTBrevixAloneOnThePalette) {
    vcl::TPackage package(BREVIX_PACKAGE);
    EXPECT_EQ(package.Name(), "brevix");
    EXPECT_NE(package.Description().find("without the database controls"), std::string::npos);
    TRecorder recorder;
    package.Register(recorder);
    EXPECT_EQ(recorder.Registered, (std::vector<Registration>{{"Brevix", "TBrevix"}}));
}

TEST(Packages, BrevixDbPutsItsComponentsOnTheSamePage) {
    vcl::TPackage package(BREVIXDB_PACKAGE);
    EXPECT_EQ(package.Name(), "brevixdb");
    EXPECT_NE(package.Description().find("with the compressed database controls"), std::string::npos);
    TRecorder recorder;
    package.Register(recorder);
    EXPECT_EQ(recorder.Registered, (std::vector<Registration>{
                                       {"Brevix", "TBrevix"},
                                       {"Brevix", "TCDBImage"},
                                       {"Brevix", "TCDBMemo"},
                                       {"Brevix", "TCDBRichEdit"},
                                   }));
}

// Reads four bytes, lowest first: 28 00 00 00 gives 40. The top byte is widened to uint32_t before
// its shift, because as a promoted int a value of 0x80 or more would reach the sign bit.
uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Each package carries a bitmap for each component it can register, in the stored form
// of BITMAP resources: the info header, 16 colours, 24 rows of 12 bytes.
TEST(PaletteBitmaps, AreFourBitBitmapResourcesOfTwentyFourPixels) {
    const struct {
        const char* Package;
        std::vector<std::string> Names;
    } cases[] = {
        {BREVIX_PACKAGE, {"TBREVIX"}},
        {BREVIXDB_PACKAGE, {"TBREVIX", "TCDBIMAGE", "TCDBMEMO", "TCDBRICHEDIT"}},
    };
    for (const auto& c : cases) {
        vcl::TPackage package(c.Package);
        std::vector<QImage> images;
        for (const std::string& name : c.Names) {
            SCOPED_TRACE(std::string(c.Package) + " " + name);
            const unsigned char* data = nullptr;
            int64_t size = 0;
            ASSERT_TRUE(vcl::FindResource(package.Module(), name, "BITMAP", data, size));
            // 40 + 64 + 288 = 392 bytes. A row of 24 pixels at 4 bits is 12 bytes, already a
            // multiple of four, so it has no padding. Being an ASSERT, it also keeps the header
            // reads below inside the data.
            ASSERT_EQ(size, 40 + 16 * 4 + 24 * 12);
            EXPECT_EQ(Le32(data), 40u);      // info header
            EXPECT_EQ(Le32(data + 4), 24u);  // width
            EXPECT_EQ(Le32(data + 8), 24u);  // height, rows bottom-up
            EXPECT_EQ(Le16(data + 12), 1u);  // planes
            EXPECT_EQ(Le16(data + 14), 4u);  // bits per pixel
            EXPECT_EQ(Le32(data + 16), 0u);  // uncompressed
            // In a 4-bit bitmap a colour count of 0 means the full 16, so both values describe the
            // same table.
            const uint32_t colours = Le32(data + 32);
            EXPECT_TRUE(colours == 0 || colours == 16) << colours;

            // The same resource now goes through TBitmap, so the raw header and the loaded picture
            // must agree.
            vcl::TBitmap bitmap;
            bitmap.LoadFromResourceName(package.Module(), name);
            EXPECT_EQ(bitmap.Width(), 24);
            EXPECT_EQ(bitmap.Height(), 24);
            EXPECT_EQ(bitmap.PixelFormat(), vcl::pf4bit);
            images.push_back(bitmap.ToImage());
        }
        // Distinct pictures, not one drawing under several names.
        for (size_t i = 0; i < images.size(); ++i)
            for (size_t j = i + 1; j < images.size(); ++j) {
                // Counts the positions whose final colours differ, palette included. 24 * 24 / 5
                // is 115 in integer division, so at least 116 of the 576 pixels must differ. A
                // package with one bitmap has no pairs to compare.
                int differing = 0;
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 24; ++x) differing += images[i].pixel(x, y) != images[j].pixel(x, y);
                EXPECT_GT(differing, 24 * 24 / 5) << c.Names[i] << " and " << c.Names[j];
            }
    }
}

TEST(PaletteBitmaps, AMissingNameIsNotFound) {
    vcl::TPackage package(BREVIX_PACKAGE);
    vcl::TBitmap bitmap;
    // The name exists in the other package, as the test above shows, so the lookup must stay
    // within the module it is given.
    EXPECT_THROW(bitmap.LoadFromResourceName(package.Module(), "TCDBMEMO"), vcl::EResNotFound);
}

}  // namespace
