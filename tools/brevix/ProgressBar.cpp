/*
 * Draws one progress line on standard error from the percentages it is given. Attach routes the
 * component's events to Update, which counts runs, drops repeats and calls Draw if the bar is
 * shown. For many files, SetTotal comes first and BeginItem before each file, so that Draw can
 * weigh percentages by bytes. activeBar lets message code wipe the line through ClearActive.
 */
#include "ProgressBar.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "Messages.h"
#include "Text.h"

namespace brevix::cli {

namespace {
ProgressBar* activeBar = nullptr;
}  // namespace

ProgressBar::ProgressBar(bool wanted) : FShown(wanted && !Quiet() && isatty(STDERR_FILENO) == 1) {
    if (FShown) activeBar = this;
}

ProgressBar::~ProgressBar() {
    Clear();
    if (activeBar == this) activeBar = nullptr;
}

void ProgressBar::ClearActive() {
    if (activeBar != nullptr) activeBar->Clear();
}

// The handler holds `this`, so the bar must outlive the component's use of it.
void ProgressBar::Attach(TBrevix& component) {
    component.OnShowProgress = [this](int32_t& percent) { Update(percent); };
}

void ProgressBar::SetLabel(const std::string& label) { FLabel = Printable(label); }

void ProgressBar::BeginItem(const std::string& label, int64_t bytes) {
    FDone += FCurrent;
    FCurrent = bytes;
    SetLabel(label);
}

void ProgressBar::Update(int32_t percent) {
    if (FLast < 0 || (percent == 0 && FLast == 100)) ++FRuns;
    if (percent == FLast) return;
    FLast = percent;
    if (FShown) Draw();
}

void ProgressBar::Draw() {
    winsize size{};
    int columns = 80;
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) columns = size.ws_col;
    int percent = std::clamp(FLast, 0, 100);
    // With FTotal 1000, FDone 600 and FCurrent 200, 50% gives (60000 + 10000) / 1000 = 70.
    if (FTotal > 0)
        percent = static_cast<int>(std::clamp<int64_t>((FDone * 100 + FCurrent * percent) / FTotal, 0, 100));
    // "label [bar] 100%": the bar takes what the label leaves, at least 10 columns.
    const int barWidth = std::clamp(columns - 8 - 24, 10, 50);
    std::string label = FLabel;
    const size_t labelRoom = static_cast<size_t>(std::max(columns - barWidth - 9, 4));
    if (label.size() > labelRoom) {
        // Keeps the label's end: 30 bytes in a room of 20 are cut at 13, then past UTF-8
        // continuation bytes.
        size_t cut = label.size() - (labelRoom - 3);
        while (cut < label.size() && (static_cast<unsigned char>(label[cut]) & 0xC0) == 0x80) ++cut;
        label = "..." + label.substr(cut);
    }
    const int filled = barWidth * percent / 100;
    std::string bar(static_cast<size_t>(filled), '=');
    bar.resize(static_cast<size_t>(barWidth), ' ');
    std::fprintf(stderr, "\r\033[K%s [%s] %3d%%", label.c_str(), bar.c_str(), percent);
    std::fflush(stderr);
    FDrawn = true;
}

void ProgressBar::Clear() {
    if (!FDrawn) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    FDrawn = false;
}

}  // namespace brevix::cli
