// Runs brevix-designer as a separate program and collects its exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/TempDir.h"

namespace designer_test {

struct DesignerRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline std::string Quoted(const std::string& arg) {
    std::string q(1, '\'');
    for (char c : arg) {
        if (c == '\'') q.append("'\\''");
        else q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

// Runs the designer; with NoDisplay as a person without a display would, no display and
// no platform chosen for Qt.
inline DesignerRun RunDesigner(const std::vector<std::string>& args, bool NoDisplay = false) {
    brevix::test::TempDir dir;
    const std::string err = dir.Path() + "err";
    std::string command = NoDisplay ? "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " : "";
    command += Quoted(BREVIX_DESIGNER);
    for (const std::string& a : args) command.append(" ").append(Quoted(a));
    command.append(" 2>").append(Quoted(err));
    DesignerRun run;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, out)) > 0) run.Out.append(buffer, n);
    const int status = pclose(out);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    run.Err = brevix::test::ReadFile(err);
    return run;
}

}  // namespace designer_test
