// Writes that fail part-way, at many points of each operation: a real file size limit
// in a child process for the archive file operations, and streams that stop taking
// bytes for the stream operations. After every failure the error must be the one the
// operation promises, the archive must be as it was, and no file may stay open or
// locked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "support/FailingStream.h"
#include "support/OpenHandles.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;

// What a failed operation left behind, as seen from inside the process that ran it.
struct Aftermath {
    std::string error;  // "none", "EInsufficientDiskSpace: <message>", "EWriteError", "other: <message>"
    int leakedHandles = 0;
    std::string lockedFile;  // a file that could not be opened exclusively afterwards
};

// Opening a file with exclusive sharing fails while anything in this process still
// holds it open with a lock.
std::string FirstLocked(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        if (!Exists(path)) continue;
        try {
            vcl::TFileStream probe(path, vcl::fmOpenRead | vcl::fmShareExclusive);
        } catch (const vcl::EFOpenError&) {
            return path;
        }
    }
    return {};
}

std::string Describe(const std::function<void()>& op) {
    try {
        op();
    } catch (const EInsufficientDiskSpace& e) {
        return std::string("EInsufficientDiskSpace: ") + e.what();
    } catch (const vcl::EWriteError&) {
        return "EWriteError";
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "none";
}

// Runs op in a child whose files may not grow beyond limit bytes (SIGXFSZ ignored, so
// the write fails with EFBIG) and reports what it left behind.
Aftermath RunWithFileSizeLimit(rlim_t limit, const std::vector<std::string>& files, const std::function<void()>& op) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const int before = OpenHandles();
        struct rlimit rl {
            limit, limit
        };
        ::setrlimit(RLIMIT_FSIZE, &rl);
        const std::string error = Describe(op);
        const std::string report =
            error + '\n' + std::to_string(OpenHandles() - before) + '\n' + FirstLocked(files) + '\n';
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, static_cast<size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Aftermath result;
    std::istringstream lines(report);
    std::string handles;
    if (!std::getline(lines, result.error) || !std::getline(lines, handles)) {
        result.error = "child died";
        return result;
    }
    result.leakedHandles = std::stoi(handles);
    std::getline(lines, result.lockedFile);
    return result;
}

const std::string kProtectedOrFull = std::string("EInsufficientDiskSpace: ") + kDiskProtectedOrFull;
const std::string kFullOrWriteError = std::string("EInsufficientDiskSpace: ") + kDiskFullOrWriteError;

class FileFaults : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "in/small.txt", "a small file");
        WriteFile(dir / "in/noise.bin", RandomBytes(150000, 5));
        WriteFile(dir / "in/fresh.bin", RandomBytes(60000, 6));
        component.SetTargetPath(dir / "in/");
    }

    // An archive of small.txt and noise.bin, stored, and its bytes.
    std::string MakeArchive(const std::string& name) {
        vcl::TStringList list{dir / "in/small.txt", dir / "in/noise.bin"};
        component.CompressFiles(dir / name, list, coNone);
        return ReadFile(dir / name);
    }

    std::vector<std::string> Names(const std::string& archive) {
        vcl::TStringList list;
        component.ScanCompressedFile(archive, list);
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]);
        component.FreeFileList(&list);
        return names;
    }

    TempDir dir;
    TBrevix component;
};

void ExpectClean(const Aftermath& after) {
    EXPECT_EQ(after.leakedHandles, 0);
    EXPECT_EQ(after.lockedFile, "");
}

// An update writes its new entries into the temporary file, then copies the old
// entries behind them, then renames. A failure in either phase leaves the old archive.
TEST_F(FileFaults, UpdateFailingAnywhereLeavesTheOldArchive) {
    const std::string arc = dir / "u.arc";
    const std::string temp = dir / "u.$$$";
    const std::string before = MakeArchive("u.arc");
    struct Case {
        rlim_t limit;
        std::string error;
        bool tempStays;
    };
    const Case cases[] = {
        {10, kProtectedOrFull, false},      // the new archive header
        {40, kProtectedOrFull, false},      // the new entry's header
        {30000, kProtectedOrFull, false},   // the new entry's data
        {60100, kFullOrWriteError, true},   // copying the old entries
        {200000, kFullOrWriteError, true},  // the old entries' data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        const Aftermath after = RunWithFileSizeLimit(c.limit, {arc, temp}, [&] {
            vcl::TStringList list{dir / "in/fresh.bin"};
            component.CompressFiles(arc, list, coLZH5);
        });
        EXPECT_EQ(after.error, c.error);
        ExpectClean(after);
        EXPECT_EQ(ReadFile(arc), before);
        EXPECT_EQ(Exists(temp), c.tempStays);
        ::unlink(temp.c_str());
    }
    // With room enough the same update goes through.
    const Aftermath after = RunWithFileSizeLimit(1 << 20, {arc, temp}, [&] {
        vcl::TStringList list{dir / "in/fresh.bin"};
        component.CompressFiles(arc, list, coLZH5);
    });
    EXPECT_EQ(after.error, "none");
    ExpectClean(after);
    EXPECT_EQ(Names(arc), (std::vector<std::string>{"fresh.bin", "small.txt", "noise.bin"}));
    EXPECT_FALSE(Exists(temp));
}

TEST_F(FileFaults, NewArchiveFailingAnywhereIsRemoved) {
    const std::string arc = dir / "n.arc";
    for (rlim_t limit : {0, 10, 21, 50, 40000, 150020}) {
        SCOPED_TRACE(limit);
        const Aftermath after = RunWithFileSizeLimit(limit, {arc}, [&] {
            vcl::TStringList list{dir / "in/small.txt", dir / "in/noise.bin"};
            component.CompressFiles(arc, list, coRLE);
        });
        EXPECT_EQ(after.error, kProtectedOrFull);
        ExpectClean(after);
        EXPECT_FALSE(Exists(arc));
    }
}

// Adding a stream appends to the archive file in place: a failure must cut the file
// back to its old length and header.
TEST_F(FileFaults, StreamAddedToAnArchiveFailingAnywhereLeavesItAsItWas) {
    const std::string arc = dir / "s.arc";
    const std::string before = MakeArchive("s.arc");
    const rlim_t size = before.size();
    for (rlim_t limit : {size, size + 10, size + 30, size + 9000}) {
        SCOPED_TRACE(limit - size);
        const Aftermath after = RunWithFileSizeLimit(limit, {arc}, [&] {
            vcl::TMemoryStream source;
            Fill(source, RandomBytes(20000, 11));
            component.CompressStreamToArchive(arc, source, "added", coLZH);
        });
        EXPECT_EQ(after.error, kProtectedOrFull);
        ExpectClean(after);
        EXPECT_EQ(ReadFile(arc), before);
    }
}

TEST_F(FileFaults, StreamAddedToANewArchiveFileLeavesAnEmptyArchiveAtMost) {
    const std::string arc = dir / "fresh.arc";
    struct Case {
        rlim_t limit;
        std::string error;
    };
    // The first header of a new file is written before the entry: its failure is the
    // plain write error. After it, the failure is reported as a full disk and the file
    // goes back to the bare header.
    const Case cases[] = {{10, "EWriteError"}, {21, kProtectedOrFull}, {5000, kProtectedOrFull}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        ::unlink(arc.c_str());
        const Aftermath after = RunWithFileSizeLimit(c.limit, {arc}, [&] {
            vcl::TMemoryStream source;
            Fill(source, RandomBytes(20000, 12));
            component.CompressStreamToArchive(arc, source, "added", coNone);
        });
        EXPECT_EQ(after.error, c.error);
        ExpectClean(after);
        EXPECT_TRUE(Names(arc).empty());
    }
}

TEST_F(FileFaults, DeleteFailingAnywhereLeavesTheArchive) {
    const std::string arc = dir / "d.arc";
    const std::string temp = dir / "d.$$$";
    const std::string before = MakeArchive("d.arc");
    for (rlim_t limit : {0, 10, 30, 60, 100000}) {
        SCOPED_TRACE(limit);
        const Aftermath after = RunWithFileSizeLimit(limit, {arc, temp}, [&] {
            vcl::TStringList list{"small.txt"};
            component.DeleteFiles(arc, list);
        });
        EXPECT_EQ(after.error, "EWriteError");
        ExpectClean(after);
        EXPECT_EQ(ReadFile(arc), before);
        ::unlink(temp.c_str());
    }
    const Aftermath after = RunWithFileSizeLimit(1 << 20, {arc, temp}, [&] {
        vcl::TStringList list{"small.txt"};
        component.DeleteFiles(arc, list);
    });
    EXPECT_EQ(after.error, "none");
    ExpectClean(after);
    EXPECT_EQ(Names(arc), std::vector<std::string>{"noise.bin"});
}

TEST_F(FileFaults, ExpansionFailingAnywhereReleasesTheArchive) {
    const std::string arc = dir / "e.arc";
    {
        vcl::TStringList list{dir / "in/small.txt", dir / "in/noise.bin"};
        component.CompressFiles(arc, list, coLZH5);
    }
    const std::string before = ReadFile(arc);
    component.SetTargetPath(dir / "out/");
    component.SetMakeDirectories(true);
    for (rlim_t limit : {0, 5, 8192, 100000}) {
        SCOPED_TRACE(limit);
        const Aftermath after = RunWithFileSizeLimit(limit, {arc, dir / "out/small.txt", dir / "out/noise.bin"},
                                                     [&] { component.ExpandFiles(arc, nullptr); });
        EXPECT_EQ(after.error, "EWriteError");
        ExpectClean(after);
        EXPECT_EQ(ReadFile(arc), before);
    }
}

// Write limits around the header sizes, the engine's 8 KiB output blocks and the end.
std::vector<int64_t> FailurePoints(int64_t fullSize) {
    std::vector<int64_t> points;
    for (int64_t p : {0, 1, 20, 21, 22, 45, 46, 8191, 8192, 8193, 16385})
        if (p < fullSize) points.push_back(p);
    points.push_back(fullSize / 2);
    points.push_back(fullSize - 1);
    return points;
}

// Every stream operation passes a refused write out as the platform's write error,
// wherever it happens: never as success, never as damaged data.
TEST(StreamFaults, RefusedWritesAlwaysEndInTheWriteError) {
    TempDir dir;
    const std::string data = RandomBytes(3000, 1) + std::string(30000, 'x') + RandomBytes(3000, 2);
    WriteFile(dir / "a.bin", data);
    TBrevix component;
    component.SetTargetPath(dir.Path());

    struct Operation {
        const char* name;
        std::function<void(vcl::TStream& dest)> run;
    };
    std::vector<Operation> operations;
    for (TCodingMethod method : {coNone, coRLE, coLZH, coLZH5}) {
        operations.push_back({MethodIDs[method], [&, method](vcl::TStream& dest) {
                                  component.SetKey(method == coNone ? 77 : 0);
                                  vcl::TMemoryStream source;
                                  Fill(source, data);
                                  component.Compress(dest, source, method);
                              }});
        operations.push_back({"expand", [&, method](vcl::TStream& dest) {
                                  component.SetKey(method == coNone ? 77 : 0);
                                  vcl::TMemoryStream source, packed;
                                  Fill(source, data);
                                  component.Compress(packed, source, method);
                                  packed.SetPosition(0);
                                  component.Expand(dest, packed);
                              }});
    }
    operations.push_back({"archive stream", [&](vcl::TStream& dest) {
                              component.SetKey(0);
                              vcl::TStringList list{dir / "a.bin", dir / "a.bin"};
                              component.CompressFilesToStream(dest, list, coLZH5);
                          }});
    const std::string arc = dir / "x.arc";
    {
        vcl::TStringList list{dir / "a.bin"};
        component.CompressFiles(arc, list, coLZH);
    }
    operations.push_back({"entry from archive", [&](vcl::TStream& dest) {
                              component.SetKey(0);
                              component.ExpandStreamFromArchive(arc, dest, "a.bin");
                          }});

    for (const Operation& op : operations) {
        SCOPED_TRACE(op.name);
        vcl::TMemoryStream unlimited;
        op.run(unlimited);
        const int64_t full = unlimited.Size();
        for (int64_t limit : FailurePoints(full)) {
            SCOPED_TRACE(limit);
            FailingStream dest = FailingStream::WithCapacity(limit);
            EXPECT_EQ(Describe([&] { op.run(dest); }), "EWriteError");
        }
        FailingStream roomy = FailingStream::WithCapacity(full);
        EXPECT_EQ(Describe([&] { op.run(roomy); }), "none");
        EXPECT_EQ(Contents(roomy), Contents(unlimited));
    }
    // The archive read above is released after every failure.
    EXPECT_EQ(FirstLocked({arc}), "");
}

}  // namespace
}  // namespace brevix
