#include "Messages.h"

#include <cstdio>

#include "ProgressBar.h"
#include "Text.h"

namespace brevix::cli {

namespace {
bool quietMode = false;

void Line(const std::string& text) {
    ProgressBar::ClearActive();
    std::fflush(stdout);  // keep the order of what went to the two streams
    std::fprintf(stderr, "brevix: %s\n", text.c_str());
}
}  // namespace

void Report(const std::string& file, const std::string& message) { Line(Printable(file) + ": " + message); }

void ReportEntry(const std::string& archive, const std::string& entry, const std::string& message) {
    Line(Printable(archive) + ": " + Printable(entry) + ": " + message);
}

void ReportPlain(const std::string& message) { Line(message); }

void SetQuiet(bool quiet) { quietMode = quiet; }
bool Quiet() { return quietMode; }

void Notice(const std::string& text) {
    if (quietMode) return;
    ProgressBar::ClearActive();
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace brevix::cli
