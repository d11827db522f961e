// brevix-designer's command line as a person without a display meets it: help, usage
// mistakes and commands all work; only the window asks for a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "DesignerRunner.h"

namespace {

using designer_test::RunDesigner;

TEST(CommandLine, HelpAndCommandsNeedNoDisplay) {
    // The help option counts wherever it stands: alone, after a command, or after a command and
    // its file name, as in edit f.form --help.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"edit", "f.form", "--help"}, {"palette", "--help"}}) {
        SCOPED_TRACE(args.back());
        // Passing true strips DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM from the child's
        // environment, so a platform set for the test run itself cannot hide a need for a display.
        const auto help = RunDesigner(args, true);
        EXPECT_EQ(help.Status, 0) << help.Err;
        EXPECT_EQ(help.Err, "");
        for (const char* word : {"usage: brevix-designer palette", "--script", "--do", "place CLASS",
                                 "set NAME.PROPERTY", "clRed", "picture", "Exit status"})
            EXPECT_NE(help.Out.find(word), std::string::npos) << word << "\n" << help.Out;
    }

    // Commands draw off screen; only the window needs a display, and says so.
    brevix::test::TempDir dir;
    const std::string form = dir.Path() + "f.form";
    // Each --do carries one whole command as a single argument; RunDesigner quotes it, so the
    // space in it survives the shell.
    const auto designed =
        RunDesigner({"new", form, "--do", "place TButton", "--do", "picture " + dir.Path() + "f.png"}, true);
    EXPECT_EQ(designed.Status, 0) << designed.Err;
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "f.png"));
    const auto window = RunDesigner({"edit", form}, true);
    // Status 1 is a failure to run, kept apart from the 2 that a mistake in the arguments gives.
    EXPECT_EQ(window.Status, 1);
    EXPECT_NE(window.Err.find("the designer window needs a display"), std::string::npos) << window.Err;
    EXPECT_NE(window.Err.find("--script or --do"), std::string::npos) << window.Err;
}

TEST(CommandLine, MistakesExitWithStatusTwo) {
    // Says is only a part of the expected message. The -platform row matters because Qt takes that
    // option itself when handed the raw arguments; here it must be refused like any other unknown
    // one.
    const struct {
        std::vector<std::string> Args;
        const char* Says;
    } cases[] = {
        {{}, "usage: brevix-designer"},
        {{"palette"}, "name at least one package"},
        {{"palette", "--png"}, "--png needs a file name"},
        {{"palette", "--jpeg", "x", "brevix"}, "unknown option --jpeg"},
        {{"edit"}, "name new or edit and a form file"},
        {{"new", "a.form", "b.form"}, "unexpected argument b.form"},
        {{"edit", "a.form", "--do"}, "--do needs a value"},
        {{"-platform", "offscreen", "edit", "a.form"}, "unknown option -platform"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Says);
        const auto run = RunDesigner(c.Args, true);
        EXPECT_EQ(run.Status, 2);
        // Usage printed for a mistake belongs on the error stream, while requested help goes to
        // standard output.
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }
}

}  // namespace
