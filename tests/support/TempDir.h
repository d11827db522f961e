// A fresh directory below the system's temporary directory for one test, removed with
// its contents when the test ends.
#pragma once

#include <filesystem>
#include <string>

namespace brevix::test {

class TempDir {
public:
    TempDir();
    // Gives write permission back first, so that a test that made a folder read-only
    // does not leave it behind.
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The directory, ending in '/'.
    const std::string& Path() const { return FPath; }
    // A path inside it; converts to std::string where one is wanted.
    std::filesystem::path operator/(const std::string& name) const { return std::filesystem::path(FPath) / name; }

private:
    std::string FPath;
};

}  // namespace brevix::test
