// brevix-designer palette: installing packages, the palette it prints and draws, and the
// refusal of the two packages together.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <QImage>

#include "DesignerRunner.h"

namespace {

using designer_test::RunDesigner;

// The component lines of the printed palette: "page<TAB>class".
std::vector<std::string> ComponentLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("  ", 0) == 0) lines.push_back(line.substr(2));
    return lines;
}

TEST(PaletteCommand, PrintsEachPackagesDescriptionAndComponents) {
    const auto brevix = RunDesigner({"palette", BREVIX_PACKAGE});
    ASSERT_EQ(brevix.Status, 0) << brevix.Err;
    EXPECT_EQ(brevix.Out.rfind("brevix: Brevix compression component (TBrevix), without the database controls\n", 0),
              0u)
        << brevix.Out;
    EXPECT_EQ(ComponentLines(brevix.Out), (std::vector<std::string>{"Brevix\tTBrevix"}));

    // A bare name is looked for beside the designer.
    const auto db = RunDesigner({"palette", "brevixdb"});
    ASSERT_EQ(db.Status, 0) << db.Err;
    EXPECT_EQ(db.Out.rfind("brevixdb: Brevix compression component with the compressed database controls", 0), 0u)
        << db.Out;
    EXPECT_EQ(ComponentLines(db.Out), (std::vector<std::string>{"Brevix\tTBrevix", "Brevix\tTCDBImage",
                                                                "Brevix\tTCDBMemo", "Brevix\tTCDBRichEdit"}));
}

TEST(PaletteCommand, RefusesTheTwoPackagesTogetherNamingTheOneInstalled) {
    const struct { std::string First, Second; } cases[] = {{"brevix", "brevixdb"}, {"brevixdb", "brevix"}};
    for (const auto& c : cases) {
        const auto run = RunDesigner({"palette", c.First, c.Second});
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("Cannot install package " + c.Second + ": package " + c.First +
                               " is installed already and also registers TBrevix"),
                  std::string::npos)
            << run.Err;
        // The first package was installed and printed before the second was refused.
        EXPECT_EQ(run.Out.rfind(c.First + ": ", 0), 0u) << run.Out;
    }
}

TEST(PaletteCommand, UsageAndUnloadablePackages) {
    EXPECT_EQ(RunDesigner({}).Status, 2);
    EXPECT_EQ(RunDesigner({"palette"}).Status, 2);
    const auto missing = RunDesigner({"palette", "/nonexistent/libnothing.so"});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_NE(missing.Err.find("Cannot load package /nonexistent/libnothing.so"), std::string::npos) << missing.Err;
}

// The picture a person looks at: the shared page with a button per component, each
// showing its 24 x 24 bitmap. Kept in the build folder for review.
TEST(PaletteCommand, DrawsThePageWithTheBitmaps) {
    std::filesystem::create_directories(BREVIX_PNG_DIR);
    const std::string png = std::string(BREVIX_PNG_DIR) + "/palette-brevixdb.png";
    std::filesystem::remove(png);
    const auto run = RunDesigner({"palette", "--png", png, "brevixdb"});
    ASSERT_EQ(run.Status, 0) << run.Err;
    QImage picture(QString::fromStdString(png));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.height(), 24);
    EXPECT_GE(picture.width(), 24 * static_cast<int>(ComponentLines(run.Out).size()));

    const auto refused = RunDesigner({"palette", "--png", "/nonexistent/dir/p.png", "brevix"});
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find("Cannot write the palette picture"), std::string::npos) << refused.Err;
}

}  // namespace
