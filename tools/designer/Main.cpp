// brevix-designer: the design environment harness.
//
//   brevix-designer palette [--png FILE] PACKAGE...
//   brevix-designer [--package PACKAGE]... new FORMFILE [--script COMMANDS]
//   brevix-designer [--package PACKAGE]... edit FORMFILE [--script COMMANDS]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>

#include "Commands.h"

namespace {

bool Set(const char* Variable) {
    const char* value = std::getenv(Variable);
    return value != nullptr && *value != '\0';
}

}  // namespace

int main(int argc, char** argv) {
    // Help and usage mistakes are answered before the window system is asked for a display.
    const std::vector<std::string> args(argv + 1, argv + argc);
    const designer::TCommandLine line = designer::ParseCommandLine(args);
    if (line.Finished >= 0) return line.Finished;
    if (!Set("QT_QPA_PLATFORM")) {
        if (!line.NeedsWindow) {
            // Commands and pictures draw off screen: they work the same with or without a display.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        } else if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
            std::fputs(
                "brevix-designer: the designer window needs a display and none is set (DISPLAY);\n"
                "use --script or --do to design without a window\n",
                stderr);
            return 1;
        }
    }
    QApplication app(argc, argv);
    return designer::Run(args);
}
