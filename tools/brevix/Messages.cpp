#include "Messages.h"

#include <cstdio>

#include "ProgressBar.h"
#include "Text.h"

namespace brevix::cli {

namespace {
bool quietMode = false;

// The last guard before the terminal: a name that reached a message unescaped (through a
// library's own error text, say) still cannot drive it. Printable leaves escaped text as it
// is; the line breaks the tool itself puts between lines stay.
std::string Shown(const std::string& text) {
    std::string out;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        out += Printable(text.substr(start, end - start));
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

void Line(const std::string& text) {
    ProgressBar::ClearActive();
    std::fflush(stdout);  // keep the order of what went to the two streams
    std::fprintf(stderr, "brevix: %s\n", Shown(text).c_str());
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
    std::fprintf(stderr, "%s\n", Shown(text).c_str());
}

}  // namespace brevix::cli
