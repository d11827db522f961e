/*
 * Finds out whether output would land on something that exists, and decides what happens to it.
 * DecideExisting lets the options settle the matter first and turns to the terminal only when they
 * do not; if no question can be put there, the answer is to refuse.
 */
#include "Overwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "ProgressBar.h"
#include "Text.h"

namespace brevix::cli {

namespace {

// Asks on the controlling terminal, which stays the person's even when standard input
// carries data. Returns false when there is no terminal to ask.
bool AskOnTerminal(const std::string& path, bool& yes) {
    // With standard error redirected no question is asked, even if /dev/tty could be opened, so
    // such a run does not stop to wait for an answer.
    if (isatty(STDERR_FILENO) != 1) return false;
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) return false;
    ProgressBar::ClearActive();
    const std::string question = "brevix: replace " + Printable(path) + "? [y/N] ";
    // A question written only in part counts as not asked.
    bool asked = write(tty, question.data(), question.size()) == static_cast<ssize_t>(question.size());
    std::string answer;
    char c = 0;
    while (asked && read(tty, &c, 1) == 1 && c != '\n') answer += c;
    close(tty);
    if (!asked) return false;
    // Only the first character after blanks decides: "  Yes" replaces the file, while an empty
    // line or end of input keeps it.
    const size_t first = answer.find_first_not_of(" \t");
    yes = first != std::string::npos && (answer[first] == 'y' || answer[first] == 'Y');
    return true;
}

}  // namespace

bool OutputExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

ExistingFile DecideExisting(const std::string& path, const Options& options) {
    if (options.Force) return ExistingFile::Replace;
    if (options.Keep) return ExistingFile::Keep;
    bool yes = false;
    if (AskOnTerminal(path, yes)) return yes ? ExistingFile::Replace : ExistingFile::Keep;
    return ExistingFile::Refuse;
}

}  // namespace brevix::cli
