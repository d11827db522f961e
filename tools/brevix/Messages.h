// What the tool tells the person at the shell: errors, notices and the exit status.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace brevix::cli {

enum ExitStatus : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// A command line that cannot be carried out as written (exit status 2).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be read or written, or whose data is damaged (exit status 1).
class FileError : public std::runtime_error {
public:
    FileError(std::string file, const std::string& message) : std::runtime_error(message), File(std::move(file)) {}
    std::string File;
};

// "brevix: FILE: message" on standard error; FILE is shown with control characters escaped.
void Report(const std::string& file, const std::string& message);
// "brevix: ARCHIVE: ENTRY: message" for a problem with one entry of an archive.
void ReportEntry(const std::string& archive, const std::string& entry, const std::string& message);
// "brevix: message".
void ReportPlain(const std::string& message);

// Notices go to standard error unless -q was given.
void SetQuiet(bool quiet);
bool Quiet();
void Notice(const std::string& text);

}  // namespace brevix::cli
