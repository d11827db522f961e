#include "KeyInput.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Messages.h"
#include "values/ValueText.h"

namespace brevix::cli {

namespace {

std::string ReadKeyFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileError(path, std::strerror(errno));
    std::string text;
    // A key is a short line; reading more would only take a wrongly named file into memory.
    char buffer[256];
    in.read(buffer, sizeof buffer);
    text.assign(buffer, static_cast<size_t>(in.gcount()));
    if (in.gcount() == sizeof buffer) throw UsageError(path + ": " + values::kKeyForm);
    return text;
}

// Terminal settings to put back when the program is interrupted while echo is off.
int ttyForRestore = -1;
termios savedSettings{};

void RestoreTerminalAndDie(int signal) {
    tcsetattr(ttyForRestore, TCSANOW, &savedSettings);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::string AskLine(int tty, const char* prompt) {
    if (write(tty, prompt, std::strlen(prompt)) < 0) throw UsageError("cannot ask for the key on the terminal");
    std::string line;
    char c;
    while (true) {
        const ssize_t n = read(tty, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n' || c == '\r') break;
        if (line.size() < 256) line += c;
    }
    if (write(tty, "\n", 1) < 0) {
        // The line is read; a missing new line on the terminal changes nothing.
    }
    return line;
}

// Asks on the controlling terminal with echo off, twice when the key will lock data.
std::string AskKey(bool confirm) {
    const int tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (tty < 0) throw UsageError("-k needs a terminal to ask for the key (use BREVIX_KEY or --key-file)");
    termios settings{};
    const bool isTerminal = tcgetattr(tty, &settings) == 0;
    if (isTerminal) {
        savedSettings = settings;
        ttyForRestore = tty;
        std::signal(SIGINT, RestoreTerminalAndDie);
        std::signal(SIGTERM, RestoreTerminalAndDie);
        std::signal(SIGHUP, RestoreTerminalAndDie);
        settings.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL));
        // TCSANOW keeps what was typed ahead, so a key typed before the prompt is not lost.
        tcsetattr(tty, TCSANOW, &settings);
    }
    std::string key = AskLine(tty, "Key: ");
    std::string again = confirm ? AskLine(tty, "Key again: ") : key;
    if (isTerminal) {
        tcsetattr(tty, TCSANOW, &savedSettings);
        std::signal(SIGINT, SIG_DFL);
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGHUP, SIG_DFL);
        ttyForRestore = -1;
    }
    close(tty);
    if (key != again) throw UsageError("the two keys differ");
    return key;
}

}  // namespace

int32_t ObtainKey(const Options& options) {
    if (!UsesKey(options.Which)) return 0;
    std::string text;
    std::string source;
    if (options.AskKey) {
        text = AskKey(LocksData(options.Which));
        source = "the key typed";
    } else if (!options.KeyFile.empty()) {
        text = ReadKeyFile(options.KeyFile);
        source = options.KeyFile;
    } else if (const char* fromEnvironment = std::getenv("BREVIX_KEY"); fromEnvironment != nullptr) {
        text = fromEnvironment;
        source = "BREVIX_KEY";
        // An empty variable is the same as none, so `BREVIX_KEY= brevix ...` clears it.
        if (values::Trimmed(text).empty()) return 0;
    } else {
        return 0;
    }
    int32_t key = 0;
    if (!values::ParseKey(text, key)) throw UsageError(source + ": " + values::kKeyForm);
    return key;
}

}  // namespace brevix::cli
