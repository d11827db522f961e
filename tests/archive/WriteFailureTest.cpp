// Writes that fail for real: a file size limit in a child process, and a stream that
// stops taking bytes. An archive being updated must survive every failure intact.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "ArchiveTestSupport.h"
#include "support/FailingStream.h"
#include "core/Brevix.h"

namespace brevix {
namespace {

using namespace brevix::test;

// Exit codes by which a child tells its parent what op did. They start at 10 to stay clear of 0
// and 1, the usual exit codes, and of the -1 that RunWithFileSizeLimit returns for a child that
// did not exit normally.
enum Outcome { kNoException = 10, kExpectedFailure = 11, kOtherFailure = 12 };

// Runs op in a child whose files may not grow beyond limit bytes (SIGXFSZ ignored, so a
// write past the limit fails with EFBIG). The child reports whether op raised
// EInsufficientDiskSpace with the expected message.
int RunWithFileSizeLimit(rlim_t limit, const std::string& expectedMessage, const std::function<void()>& op) {
    // The limit and the ignored signal stay in the child, so the parent can go on writing large
    // files. Changes op makes to objects in memory are lost with the child; only the files and the
    // exit code come back.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl {
            limit, limit
        };
        ::setrlimit(RLIMIT_FSIZE, &rl);
        int code = kNoException;
        // Every way out of this block leads to _exit, so the child does not return into the test
        // and run the destructors of the fixture, TempDir among them.
        try {
            op();
        } catch (const EInsufficientDiskSpace& e) {
            code = e.what() == expectedMessage ? kExpectedFailure : kOtherFailure;
        } catch (...) {
            code = kOtherFailure;
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which equals no Outcome, so a crash fails the caller's
    // comparison.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class WriteFailure : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(dir / "in/small.txt", "a small file");
        // Larger than the 65536 byte limit used below, while small.txt with its 12 bytes fits.
        WriteFile(dir / "in/noise.bin", RandomBytes(200000, 3));
        component.SetTargetPath(dir / "in/");
    }
    TempDir dir;
    TBrevix component;
};

TEST_F(WriteFailure, NewArchiveThatCannotBeWrittenIsRemoved) {
    EXPECT_EQ(RunWithFileSizeLimit(64 * 1024, kDiskProtectedOrFull,
                                   [&] {
                                       vcl::TStringList list{dir / "in/small.txt", dir / "in/noise.bin"};
                                       component.CompressFiles(dir / "new.arc", list, coRLE);
                                   }),
              kExpectedFailure);
    EXPECT_FALSE(Exists(dir / "new.arc"));
}

TEST_F(WriteFailure, FailedUpdateLeavesTheOldArchiveAsItWas) {
    vcl::TStringList first{dir / "in/small.txt"};
    component.CompressFiles(dir / "u.arc", first, coNone);
    const std::string before = ReadFile(dir / "u.arc");

    // The new entries do not fit into the temporary file.
    EXPECT_EQ(RunWithFileSizeLimit(64 * 1024, kDiskProtectedOrFull,
                                   [&] {
                                       vcl::TStringList list{dir / "in/noise.bin"};
                                       component.CompressFiles(dir / "u.arc", list, coRLE);
                                   }),
              kExpectedFailure);
    EXPECT_EQ(ReadFile(dir / "u.arc"), before);
    EXPECT_FALSE(Exists(dir / "u.$$$"));

    // The new entries fit, the old ones copied behind them do not.
    vcl::TStringList big{dir / "in/noise.bin"};
    // Built in the parent, where no limit applies, and stored uncoded, so the old archive alone is
    // over 200000 bytes.
    component.CompressFiles(dir / "big.arc", big, coNone);
    const std::string bigBefore = ReadFile(dir / "big.arc");
    // The message differs from the first case: here the copying of the old entries fails, not the
    // writing of the new ones.
    EXPECT_EQ(RunWithFileSizeLimit(64 * 1024, kDiskFullOrWriteError,
                                   [&] {
                                       vcl::TStringList list{dir / "in/small.txt"};
                                       component.CompressFiles(dir / "big.arc", list, coRLE);
                                   }),
              kExpectedFailure);
    EXPECT_EQ(ReadFile(dir / "big.arc"), bigBefore);
}

TEST_F(WriteFailure, StreamAddedToAnArchiveFileIsAllOrNothing) {
    vcl::TStringList first{dir / "in/small.txt"};
    component.CompressFiles(dir / "s.arc", first, coNone);
    const std::string before = ReadFile(dir / "s.arc");
    EXPECT_EQ(RunWithFileSizeLimit(64 * 1024, kDiskProtectedOrFull,
                                   [&] {
                                       vcl::TMemoryStream source;
                                       // The source lives in memory, so the limit can only strike
                                       // the archive being written.
                                       Fill(source, RandomBytes(100000, 9));
                                       component.CompressStreamToArchive(dir / "s.arc", source, "noise", coRLE);
                                   }),
              kExpectedFailure);
    EXPECT_EQ(ReadFile(dir / "s.arc"), before);
}

TEST_F(WriteFailure, ExpansionPassesTheWriteErrorAndKeepsThePartialFile) {
    vcl::TStringList list{dir / "in/noise.bin"};
    component.CompressFiles(dir / "e.arc", list, coNone);
    component.SetTargetPath(dir / "out/");
    component.SetMakeDirectories(true);
    // Forks by itself because RunWithFileSizeLimit accepts only EInsufficientDiskSpace as the
    // expected failure, and here vcl::EWriteError has to come through.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit rl {
            // A quarter of the 200000 bytes of noise.bin, so the write stops in the middle of its
            // data.
            50000, 50000
        };
        ::setrlimit(RLIMIT_FSIZE, &rl);
        try {
            component.ExpandFiles(dir / "e.arc", nullptr);
        } catch (const vcl::EWriteError&) {
            ::_exit(kExpectedFailure);
        } catch (...) {
            ::_exit(kOtherFailure);
        }
        ::_exit(kNoException);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExpectedFailure);
    EXPECT_TRUE(Exists(dir / "out/noise.bin"));
}

TEST_F(WriteFailure, StreamRoutinesPassThePlatformWriteError) {
    // The three capacities end in different places. With an archive header of 21 bytes and an
    // entry header of 25, 10 stops in the former, 30 in the latter and 5000 in the data of
    // noise.bin.
    for (int64_t capacity : {10, 30, 5000}) {
        SCOPED_TRACE(capacity);
        FailingStream dest = FailingStream::WithCapacity(capacity);
        vcl::TStringList list{dir / "in/small.txt", dir / "in/noise.bin"};
        EXPECT_THROW(component.CompressFilesToStream(dest, list, coRLE), vcl::EWriteError);
    }
}

}  // namespace
}  // namespace brevix
