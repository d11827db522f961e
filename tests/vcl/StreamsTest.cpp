// Memory and file streams.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "support/MemoryIo.h"
#include "support/TempDir.h"
#include "vcl/FileRoutines.h"
#include "vcl/Streams.h"

using namespace vcl;

TEST(MemoryStream, ReadWriteSeekAndSize) {
    TMemoryStream m;
    m.WriteBuffer("hello world", 11);
    EXPECT_EQ(m.Size(), 11);
    EXPECT_EQ(m.Position(), 11);
    m.SetPosition(6);
    char buf[16] = {};
    // Read may return less than asked: from position 6 of 11 only 5 bytes remain. At the end it
    // returns 0, where ReadBuffer raises instead.
    EXPECT_EQ(m.Read(buf, 16), 5);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(m.Read(buf, 16), 0);
    EXPECT_THROW(m.ReadBuffer(buf, 1), EReadError);

    // Writing past the end fills the gap with zeros.
    m.SetPosition(13);
    m.WriteBuffer("!", 1);
    // The explicit length 14 is 11 old bytes, 2 zeros for positions 11 and 12, and the new byte at
    // 13; without it the literal would end at the first zero.
    EXPECT_EQ(brevix::test::Contents(m), std::string("hello world\0\0!", 14));

    // Shrinking below the position, which is 14 here, pulls it back to the new end.
    m.SetSize(5);
    EXPECT_EQ(m.Position(), 5);
    EXPECT_EQ(brevix::test::Contents(m), "hello");
    EXPECT_THROW(m.Seek(-1, soFromBeginning), EStreamError);
}

TEST(MemoryStream, ReserveKeepsSizeAndContents) {
    TMemoryStream m;
    m.WriteBuffer("abc", 3);
    m.Reserve(1 << 20);
    // Reserve may allocate more than asked, so only the lower bound is checked.
    EXPECT_GE(m.Capacity(), 1 << 20);
    EXPECT_EQ(m.Size(), 3);
    EXPECT_EQ(brevix::test::Contents(m), "abc");
}

TEST(Stream, CopyFromCopiesExactlyOrRaises) {
    TMemoryStream src, dst;
    brevix::test::Fill(src, std::string(200000, 'c'));
    src.SetPosition(10);
    EXPECT_EQ(dst.CopyFrom(src, 150000), 150000);
    EXPECT_EQ(dst.Size(), 150000);
    // The first copy started at 10 and took 150000 of 200000 bytes, so 49990 are left, too few for
    // this request.
    EXPECT_THROW(dst.CopyFrom(src, 100000), EReadError);
}

TEST(Stream, CopyFromZeroCopiesTheWholeSourceFromItsBeginning) {
    TMemoryStream src, dst, empty;
    brevix::test::Fill(src, "0123456789");
    src.SetPosition(src.Size());  // wherever the source stands
    dst.WriteBuffer("<", 1);
    // A count of 0 means the whole source: the position at its end is ignored, while the
    // destination keeps its own, so the digits land after the first byte.
    EXPECT_EQ(dst.CopyFrom(src, 0), 10);
    EXPECT_EQ(brevix::test::Contents(dst), "<0123456789");
    EXPECT_EQ(dst.CopyFrom(empty, 0), 0);
    EXPECT_EQ(dst.Size(), 11);
}

TEST(FileStream, CreateWriteReopenAndRead) {
    const brevix::test::TempDir temp;
    const std::string& dir = temp.Path();
    const std::string name = dir + "f.bin";
    {
        TFileStream f(name, fmCreate);
        f.WriteBuffer("0123456789", 10);
        EXPECT_EQ(f.Size(), 10);
        // The position was 10 after the write, so cutting the file to 4 bytes moves it as well.
        f.SetSize(4);
        EXPECT_EQ(f.Position(), 4);
    }
    {
        TFileStream f(name, fmOpenRead | fmShareDenyNone);
        char buf[10] = {};
        EXPECT_EQ(f.Read(buf, 10), 4);
        EXPECT_EQ(std::string(buf, 4), "0123");
        // Write reports the failure as 0 bytes written; WriteBuffer turns the same failure into an
        // exception.
        EXPECT_EQ(f.Write("x", 1), 0);  // opened for reading only
        EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
    }
    EXPECT_THROW(TFileStream(dir + "missing", fmOpenRead), EFOpenError);
    // The file has to go first, since rmdir removes only empty directories.
    EXPECT_TRUE(DeleteFile(name));
    rmdir(dir.c_str());
}

TEST(FileStream, SharingModesAreEnforcedWithLocks) {
    const brevix::test::TempDir temp;
    const std::string& dir = temp.Path();
    const std::string name = dir + "shared.bin";
    { TFileStream create(name, fmCreate); }
    {
        // The exclusive holder stays open for the whole block, so each later open in it meets a
        // live lock, even though all are in one process.
        TFileStream exclusive(name, fmOpenReadWrite | fmShareExclusive);
        EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyNone), EFOpenError);
        EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareExclusive), EFOpenError);
        // A refused create must not empty the held file.
        exclusive.WriteBuffer("kept", 4);
        EXPECT_THROW(TFileStream(name, fmCreate), EFOpenError);
        EXPECT_EQ(exclusive.Size(), 4);
    }
    {
        TFileStream reader1(name, fmOpenRead | fmShareDenyNone);
        TFileStream reader2(name, fmOpenRead | fmShareDenyNone);
        // Two readers that deny nothing coexist, but an exclusive open is refused while either is
        // there.
        EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareExclusive), EFOpenError);
    }
    TFileStream again(name, fmOpenRead | fmShareExclusive);  // every lock was released
    DeleteFile(name);
    rmdir(dir.c_str());
}

TEST(FileStream, OnlyRegularFilesOpen) {
    const brevix::test::TempDir temp;
    const std::string& dir = temp.Path();
    const std::string fifo = dir + "pipe";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_THROW(TFileStream(fifo, fmOpenRead | fmShareDenyNone), EFOpenError);  // must not hang
    EXPECT_THROW(TFileStream(dir, fmOpenRead), EFOpenError);
    unlink(fifo.c_str());
    rmdir(dir.c_str());
}
