// Attribute words, packed DOS dates and directory creation.
#include "vcl/FileAttributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "support/TempDir.h"
#include "vcl/Exceptions.h"
#include "vcl/FileSearch.h"

namespace vcl {
namespace {

// Gives each test a fresh directory holding a one-byte file; temp is a member, so the directory
// goes when the test object does.
class FileAttributes : public ::testing::Test {
protected:
    void SetUp() override {
        // Path() ends in '/', which is dropped so that names can be appended with their own slash.
        dir = temp.Path().substr(0, temp.Path().size() - 1);
        file = dir + "/f";
        std::ofstream(file) << "x";
    }
    brevix::test::TempDir temp;
    std::string dir, file;
};

TEST_F(FileAttributes, AttributeWordFollowsTheKindAndTheOwnerWriteBit) {
    EXPECT_EQ(FileGetAttr(dir), faDirectory);
    EXPECT_EQ(FileGetAttr(file), faArchive);
    EXPECT_EQ(FileGetAttr(dir + "/missing"), -1);
    ::mkfifo((dir + "/pipe").c_str(), 0644);
    // A pipe is neither a directory nor a regular file, and gets faSysFile without faArchive.
    EXPECT_EQ(FileGetAttr(dir + "/pipe"), faSysFile);

    EXPECT_EQ(FileSetAttr(file, faArchive | faReadOnly), 0);
    EXPECT_EQ(FileGetAttr(file), faArchive | faReadOnly);
    struct stat st {};
    ::stat(file.c_str(), &st);
    // 0222 covers the write bits of owner, group and others; read-only must clear all three.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(FileSetAttr(file, faArchive), 0);
    EXPECT_EQ(FileGetAttr(file), faArchive);
    EXPECT_NE(FileSetAttr(dir + "/missing", 0), 0);
}

TEST_F(FileAttributes, DosDatesRoundTripAndInvalidOnesAreRefused) {
    struct tm t {};
    t.tm_year = 2021 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 7;
    t.tm_hour = 8;
    t.tm_min = 9;
    t.tm_sec = 10;
    // -1 lets mktime work out whether daylight saving applies, so the local hour stays 8.
    t.tm_isdst = -1;
    const std::time_t when = ::mktime(&t);
    const int32_t packed = TimeToDosDate(when);
    // Years count from 1980 (2021 gives 41), months from 1, and seconds are halved (10 gives 5),
    // so only even seconds survive the round trip.
    EXPECT_EQ(static_cast<uint32_t>(packed), (41u << 25) | (3u << 21) | (7u << 16) | (8u << 11) | (9u << 5) | 5u);

    const int fd = ::open(file.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileSetDate(fd, packed), 0);
    EXPECT_EQ(FileGetDate(fd), packed);
    // Zero has month 0 and day 0; the others are 30 February and month 13 of 2021.
    for (int32_t bad : {0, static_cast<int32_t>((41u << 25) | (2u << 21) | (30u << 16)),
                        static_cast<int32_t>((41u << 25) | (13u << 21) | (1u << 16))})
        EXPECT_NE(FileSetDate(fd, bad), 0) << bad;
    EXPECT_EQ(FileGetDate(fd), packed);
    ::close(fd);
    EXPECT_EQ(TimeToDosDate(0), (1 << 21) | (1 << 16));  // before 1980: the first DOS day
}

TEST_F(FileAttributes, MkDirRaisesWhenTheDirectoryCannotBeMade) {
    MkDir(dir + "/new");
    EXPECT_TRUE(DirectoryExists(dir + "/new"));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_THROW(MkDir(dir + "/new"), EInOutError);
    // Missing parents are not created on the way.
    EXPECT_THROW(MkDir(dir + "/missing/new"), EInOutError);
}

}  // namespace
}  // namespace vcl
