// A progress bar on standard error, fed by the component's OnShowProgress.
#pragma once

#include <cstdint>
#include <string>

#include "core/Brevix.h"

namespace brevix::cli {

// Shows "label [=====     ]  45%" on one line, redrawn in place, only when standard error is
// a terminal and -q was not given. Each coding run reports 0 first and 100 last; a 0 after a
// 100 is therefore the next file's run, which is how the runs are counted.
class ProgressBar {
public:
    explicit ProgressBar(bool wanted);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Feeds the bar from the component's progress events.
    void Attach(TBrevix& component);
    // Names what the next run works on.
    void SetLabel(const std::string& label);
    // For an operation over many files: the bytes of all of them, so that one bar runs
    // from 0 to 100 over the whole operation instead of once per file.
    void SetTotal(int64_t bytes) { FTotal = bytes; }
    // The next file of such an operation, of this many bytes; the ones before count as done.
    void BeginItem(const std::string& label, int64_t bytes);
    // The progress of the run in hand, as the component reports it.
    void Update(int32_t percent);
    // Number of runs begun so far.
    int RunsStarted() const { return FRuns; }
    // Removes the bar from the screen (before a message is printed).
    void Clear();
    // Clears whichever bar is on the screen; messages call this before they print.
    static void ClearActive();

private:
    void Draw();

    bool FShown;
    bool FDrawn = false;
    std::string FLabel;
    int32_t FLast = -1;
    int FRuns = 0;
    int64_t FTotal = 0;
    int64_t FDone = 0;     // bytes of the files finished
    int64_t FCurrent = 0;  // bytes of the file in hand
};

}  // namespace brevix::cli
