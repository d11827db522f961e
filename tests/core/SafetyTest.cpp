// Hostile headers and oversized sources: no huge allocations, no wrapped sizes, no crash.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/Brevix.h"
#include "support/MemoryIo.h"

using namespace brevix;
using namespace brevix::test;

namespace {

std::string Header(const char* id, int32_t originalSize, int32_t checksum = 0, int32_t lockFlag = 0) {
    TBrevixHeader h{};
    std::memcpy(h.Signature, kSignature, 5);
    std::memcpy(h.CompressID, id, 3);
    h.OriginalSize = originalSize;
    h.ArchiveType = caSingle;
    h.Checksum = checksum;
    h.LockFlag = lockFlag;
    return std::string(reinterpret_cast<const char*>(&h), sizeof h);
}

// Claims a size of 2 GiB without holding any data.
class HugeStream : public vcl::TStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t) override { return 0; }
    int64_t Seek(int64_t offset, vcl::TSeekOrigin origin) override {
        FPos = origin == vcl::soFromBeginning ? offset : origin == vcl::soFromCurrent ? FPos + offset : Size() + offset;
        return FPos;
    }
    int64_t Size() override { return int64_t{1} << 31; }

private:
    int64_t FPos = 0;
};

}  // namespace

TEST(Safety, ForgedOriginalSizeDoesNotReserveGigabytes) {
    TBrevix c;
    for (const char* id : {"NON", "RLE"}) {
        vcl::TMemoryStream source, dest;
        Fill(source, Header(id, INT32_MAX, 1));
        EXPECT_THROW(c.Expand(dest, source), EBadChecksum) << id;
        EXPECT_LE(dest.Capacity(), 16 * 1024 * 1024) << id;
        EXPECT_EQ(dest.Size(), 0) << id;  // no tail of reserved memory behind the data
    }
}

TEST(Safety, NegativeAndInconsistentSizesNeverCrash) {
    TBrevix c;
    for (int32_t size : {INT32_MIN, -1, 0, 1, 5, INT32_MAX}) {
        for (const char* id : {"NON", "RLE"}) {
            vcl::TMemoryStream source, dest;
            Fill(source, Header(id, size) + "some coded bytes");
            try {
                c.Expand(dest, source);
            } catch (const EBadChecksum&) {
            }
        }
    }
    // DoExpand with negative counts reads and writes nothing.
    vcl::TMemoryStream source, dest;
    Fill(source, "abc");
    EXPECT_EQ(c.DoExpand(dest, source, -5, -5, 0, coRLE, "RLE", 0), 0);
    EXPECT_EQ(dest.Size(), 0);
}

// A header that records fewer than no plain bytes is damaged for every method: an LZ
// decoder asked for no output would otherwise hand back an empty value as a success.
TEST(Safety, NegativeRecordedSizeIsDamage) {
    const std::string lh5 = [] {
        TBrevix c;
        vcl::TMemoryStream source, dest;
        Fill(source, std::string(3000, 'x'));
        c.Compress(dest, source, coLZH5);
        return Contents(dest).substr(kHeaderSize);
    }();
    for (int32_t size : {-1, INT32_MIN}) {
        for (const char* id : {"NON", "RLE", "LZH", "LH5"}) {
            for (const std::string& body : {std::string(), std::string("abc"), lh5}) {
                SCOPED_TRACE(std::string(id) + " " + std::to_string(size) + " " + std::to_string(body.size()));
                TBrevix c;
                vcl::TMemoryStream source, dest;
                Fill(source, Header(id, size) + body);
                EXPECT_THROW(c.Expand(dest, source), EBadChecksum);
                EXPECT_EQ(dest.Size(), 0);
            }
        }
        // An archive entry's size reaches the LZ decoders without a stream header.
        for (const TCodingMethod method : {coLZH, coLZH5}) {
            TBrevix c;
            vcl::TMemoryStream source, dest;
            Fill(source, lh5);
            EXPECT_THROW(
                c.DoExpand(dest, source, static_cast<int32_t>(lh5.size()), size, 0, method, MethodIDs[method], 0),
                EBadChecksum);
        }
    }
}

TEST(Safety, SourcesOfTwoGigabytesAreRefused) {
    TBrevix c;
    HugeStream huge;
    vcl::TMemoryStream dest;
    EXPECT_THROW(c.Compress(dest, huge, coRLE), ESourceTooLarge);
    EXPECT_EQ(dest.Size(), 0);  // refused before anything is written
    std::string id = "RLE";
    int32_t sum = 0;
    EXPECT_THROW(c.DoCompress(dest, huge, coRLE, id, sum), ESourceTooLarge);
}

TEST(Safety, UnknownMethodOrdinalIsDamageNotSuccess) {
    TBrevix c;
    vcl::TMemoryStream source, dest;
    Fill(source, "coded bytes");
    EXPECT_THROW(c.DoExpand(dest, source, 11, 100, 0, static_cast<TCodingMethod>(7), "???", 0), EBadChecksum);
    EXPECT_EQ(dest.Size(), 0);
}

TEST(Safety, LockedDataIsRefusedBeforeAnythingIsWritten) {
    TBrevix c;
    vcl::TMemoryStream source, dest;
    Fill(source, Header("NON", 10, 1234, 2) + "0123456789");
    EXPECT_THROW(c.Expand(dest, source), EInvalidKey);
    EXPECT_EQ(dest.Size(), 0);
}
