// Runs the installed brevix tool as a separate process and collects what it did.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/TempDir.h"

namespace cli_test {

using brevix::test::ReadFile;
using brevix::test::TempDir;
using brevix::test::WriteFile;

namespace fs = std::filesystem;

struct RunResult {
    int Status = -1;  // exit status, or 128 + signal
    std::string Out;
    std::string Err;
};

struct RunOptions {
    std::string Input;                       // written to standard input
    std::map<std::string, std::string> Env;  // added to a copy of the environment without BREVIX_KEY
    fs::path Directory;                      // working directory, when not empty
    bool OutIsTerminal = false;              // standard output on a pseudo-terminal
    bool ErrIsTerminal = false;              // standard error on a pseudo-terminal

    RunOptions& WithInput(std::string input) {
        Input = std::move(input);
        return *this;
    }
    RunOptions& WithKey(const std::string& key) {
        Env["BREVIX_KEY"] = key;
        return *this;
    }
    RunOptions& OutOnTerminal(bool on = true) {
        OutIsTerminal = on;
        return *this;
    }
    RunOptions& ErrOnTerminal(bool on = true) {
        ErrIsTerminal = on;
        return *this;
    }
};

inline RunOptions InDir(const fs::path& directory) {
    RunOptions options;
    options.Directory = directory;
    return options;
}

// One end to read from in the parent: a pipe or a pseudo-terminal master.
struct Channel {
    int Parent = -1;
    int Child = -1;
    void Open(bool terminal) {
        int fds[2];
        if (terminal) {
            if (openpty(&fds[0], &fds[1], nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        } else if (pipe(fds) != 0) {
            throw std::runtime_error("pipe");
        }
        Parent = fds[0];
        Child = fds[1];
    }
};

inline RunResult RunTool(const std::vector<std::string>& args, const RunOptions& options = {}) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "BREVIX_KEY=", 11) != 0) environment.emplace_back(*e);
    for (const auto& [name, value] : options.Env) environment.push_back(name + "=" + value);

    int input[2];
    if (pipe(input) != 0) throw std::runtime_error("pipe");
    Channel out, err;
    out.Open(options.OutIsTerminal);
    err.Open(options.ErrIsTerminal);

    std::vector<char*> argv{const_cast<char*>(BREVIX_INSTALLED_TOOL)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        setsid();  // no controlling terminal of the test run leaks in
        dup2(input[0], 0);
        dup2(out.Child, 1);
        dup2(err.Child, 2);
        for (int fd : {input[0], input[1], out.Parent, out.Child, err.Parent, err.Child}) close(fd);
        if (!options.Directory.empty() && chdir(options.Directory.c_str()) != 0) _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(input[0]);
    close(out.Child);
    close(err.Child);
    signal(SIGPIPE, SIG_IGN);

    RunResult result;
    size_t written = 0;
    int in = input[1];
    if (options.Input.empty()) close(in), in = -1;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out.Parent, POLLIN, 0}, {err.Parent, POLLIN, 0}, {in, POLLOUT, 0}};
        if (poll(fds, in >= 0 ? 3 : 2, -1) < 0 && errno != EINTR) break;
        char buffer[65536];
        for (int k = 0; k < 2; ++k) {
            bool& open = k == 0 ? outOpen : errOpen;
            if (!open || fds[k].revents == 0) continue;
            const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
            // A terminal's master reports EIO once the program has closed its side.
            if (n <= 0) open = false;
            else (k == 0 ? result.Out : result.Err).append(buffer, static_cast<size_t>(n));
        }
        if (in >= 0 && fds[2].revents != 0) {
            const ssize_t n = write(in, options.Input.data() + written, options.Input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n <= 0 || written == options.Input.size()) close(in), in = -1;
        }
    }
    if (in >= 0) close(in);
    close(out.Parent);
    close(err.Parent);
    int status = 0;
    waitpid(pid, &status, 0);
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

// Runs the tool on a terminal of its own (standard streams and /dev/tty alike) and answers
// each prompt, in order, once it has appeared. Returns the status; `screen` gets everything
// the terminal showed.
inline int RunOnTerminal(const std::vector<std::string>& args, const fs::path& directory,
                         const std::vector<std::pair<std::string, std::string>>& answers, std::string& screen) {
    std::vector<char*> argv{const_cast<char*>(BREVIX_INSTALLED_TOOL)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty");
    if (pid == 0) {
        unsetenv("BREVIX_KEY");
        if (chdir(directory.c_str()) != 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    size_t next = 0;
    size_t searchedFrom = 0;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        screen.append(buffer, static_cast<size_t>(n));
        if (next < answers.size()) {
            const size_t at = screen.find(answers[next].first, searchedFrom);
            if (at != std::string::npos) {
                searchedFrom = at + answers[next].first.size();
                const std::string reply = answers[next].second + "\n";
                if (write(master, reply.data(), reply.size()) < 0) break;
                ++next;
            }
        }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts the tool in `dir` with its output discarded and returns at once, so that the
// caller can signal it mid-way; WaitTool collects it.
inline pid_t StartTool(const std::vector<std::string>& args, const fs::path& dir) {
    std::vector<char*> argv{const_cast<char*>(BREVIX_INSTALLED_TOOL)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// The exit status of a started tool, or 128 + the signal that ended it.
inline int WaitTool(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Text that every method shrinks (it has runs for RLE) and that differs from line to line.
inline std::string SampleText(size_t lines) {
    std::ostringstream text;
    for (size_t i = 0; i < lines; ++i)
        text << "line " << i << ": the quick brown fox jumps over the lazy dog " << std::string(24, '.') << i * 7 % 13
             << "\n";
    return text.str();
}

}  // namespace cli_test
