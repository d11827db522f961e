// The compressed blob stream: opening and closing, the read-write mode, what happens to
// the record when something fails on the way, and the fields' translation switch.
#include <gtest/gtest.h>

#include <cstring>

#include "CompressedDb.h"
#include "vcl/CodePages.h"
#include "db/CBlobStream.h"

using namespace brevix;
using namespace db_test;

namespace {

// Hands out some bytes, then fails like a broken file.
class FailingStream : public vcl::TMemoryStream {
public:
    explicit FailingStream(const std::string& bytes) { brevix::test::Fill(*this, bytes); }
    int64_t Read(void* buffer, int64_t n) override {
        if (Position() > 0) throw vcl::EReadError("device gone");
        return TMemoryStream::Read(buffer, std::min<int64_t>(n, 100));
    }
};

}  // namespace

TEST_P(CompressedTable, ReadWriteStartsWithTheValueAndLeavesNoOldBytes) {
    const std::string old = Text(9000);
    for (TBrevix* source : {&Brevix, static_cast<TBrevix*>(nullptr)}) {
        SCOPED_TRACE(source ? "compressed" : "plain");
        b->SetCompressSource(source);
        Table().Edit();
        b->SetAsString(old);
        {
            TCBlobStream stream(b, vcl::bmReadWrite);
            EXPECT_EQ(stream.Size(), 9000);
            stream.Seek(-4, vcl::soFromEnd);
            stream.WriteBuffer("TAIL", 4);
            stream.Close();
        }
        const std::string edited = old.substr(0, 8996) + "TAIL";
        EXPECT_EQ(b->AsString(), edited);
        {
            TCBlobStream stream(b, vcl::bmReadWrite);
            stream.Seek(30, vcl::soFromBeginning);
            stream.Truncate();
            stream.Close();
        }
        Table().Post();
        EXPECT_EQ(b->AsString(), old.substr(0, 30));
        EXPECT_EQ(Stored("b"), Compressed(old.substr(0, 30), source ? coLZH5 : coNone));
    }
}

TEST_P(CompressedTable, AStreamReleasedWithoutCloseStoresNothing) {
    Table().Edit();
    m->SetAsString(Text(500));
    m->SetModified(false);
    {
        TCBlobStream stream(m, vcl::bmWrite);
        stream.WriteBuffer("partial", 7);
        EXPECT_FALSE(m->Transliterate());  // off while the coder may see the bytes
    }
    EXPECT_TRUE(m->Transliterate());
    EXPECT_FALSE(m->Modified());
    // A load that fails halfway leaves the value as it was.
    FailingStream broken(Text(1000));
    EXPECT_THROW(m->LoadFromStream(broken), vcl::EReadError);
    EXPECT_TRUE(m->Transliterate());
    EXPECT_FALSE(m->Modified());
    Table().Post();
    EXPECT_EQ(m->AsString(), Text(500));
}

TEST_P(CompressedTable, AFailedCompressionStoresNothing) {
    Table().Edit();
    m->SetAsString(Text(500));
    m->SetModified(false);
    Brevix.OnCompress = [](vcl::TStream&, vcl::TStream&, std::string&, int32_t&, int32_t&) {
        throw vcl::EWriteError("coder out of memory");
    };
    m->SetCompressionMethod(coCustom);
    EXPECT_THROW(m->SetAsString(Text(800)), vcl::EWriteError);
    EXPECT_TRUE(m->Transliterate());
    EXPECT_FALSE(m->Modified());
    {
        // Close raises once; the stream is finished after that.
        TCBlobStream stream(m, vcl::bmWrite);
        stream.WriteBuffer(Text(100).data(), 100);
        EXPECT_THROW(stream.Close(), vcl::EWriteError);
        EXPECT_NO_THROW(stream.Close());
        EXPECT_EQ(stream.Size(), 0);
    }
    Table().Post();
    EXPECT_EQ(Stored("m"), Compressed(Text(500), coLZH5));
}

TEST_P(CompressedTable, OpeningNeedsAnEditableRecordForWriting) {
    EXPECT_THROW(TCBlobStream(m, vcl::bmWrite), vcl::EDatabaseError);
    EXPECT_TRUE(m->Transliterate());
    EXPECT_THROW(m->SetAsString("x"), vcl::EDatabaseError);
    TCBlobStream reading(m, vcl::bmRead);
    EXPECT_THROW(reading.WriteBuffer("x", 1), vcl::EDatabaseError);
    reading.Close();
    EXPECT_TRUE(m->Transliterate());
}

TEST_P(CompressedTable, MemoBytesReachTheCoderUntranslated) {
    // Code page 1252 and bare line feeds: a translating stream would change both.
    const std::string text = "caf\xE9 na\xEFve\nline two\n" + Text(400);
    for (TBrevix* source : {&Brevix, static_cast<TBrevix*>(nullptr)}) {
        SCOPED_TRACE(source ? "compressed" : "plain");
        m->SetCompressSource(source);
        // Streams carry bytes; AsString is the text a plain memo field gives.
        Table().Edit();
        vcl::TMemoryStream in;
        brevix::test::Fill(in, text);
        m->LoadFromStream(in);
        EXPECT_TRUE(m->Transliterate());
        Table().Post();
        EXPECT_EQ(Stored("m"), Compressed(text, source ? coLZH5 : coNone));
        vcl::TMemoryStream out;
        m->SaveToStream(out);
        EXPECT_EQ(brevix::test::Contents(out), text);
        EXPECT_EQ(m->AsString(), vcl::DecodeText(text, 1252));
        EXPECT_TRUE(m->Transliterate());
    }
}

TEST_P(CompressedTable, ModifiedTellsWhetherAStreamStored) {
    Table().Edit();
    EXPECT_FALSE(m->Modified());
    (void)m->AsString();
    EXPECT_FALSE(m->Modified());
    m->SetAsString(Text(100));
    EXPECT_TRUE(m->Modified());
    // Reading an edited value does not make it look unedited.
    EXPECT_EQ(m->AsString(), Text(100));
    EXPECT_TRUE(m->Modified());
    Table().Post();
    EXPECT_FALSE(m->Modified());
}

// MaxExpandedSize refuses a value whose header declares more, before expanding it, with an
// error naming the field; a value at the bound, a value without a header and any value
// with the bound off (0) read back.
TEST_P(CompressedTable, AValueDeclaringMoreThanMaxExpandedSizeIsRefusedBeforeExpanding) {
    EXPECT_EQ(m->MaxExpandedSize(), int64_t{256} << 20);
    const std::string plain = Text(5000);
    std::string forged = Compressed(plain, coLZH5);
    const int32_t declared = INT32_MAX;
    std::memcpy(&forged[8], &declared, 4);
    struct Case {
        const char* Name;
        std::string Stored;
        int64_t Bound;
        bool Refused;
    };
    const Case cases[] = {
        {"declares 2 GiB, default bound", forged, TCBlobField::DefaultMaxExpandedSize, true},
        {"one byte over", Compressed(plain, coLZH5), 4999, true},
        {"at the bound", Compressed(plain, coLZH5), 5000, false},
        {"no bound", Compressed(plain, coLZH5), 0, false},
        {"no header", plain, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        StoreRaw("m", c.Stored);
        m->SetMaxExpandedSize(c.Bound);
        if (c.Refused) {
            try {
                (void)m->AsString();
                ADD_FAILURE() << "read";
            } catch (const EExpandedSizeExceeded& e) {
                EXPECT_EQ(e.Message().rfind("Field 'm': the stored value expands to ", 0), 0u) << e.Message();
            }
            EXPECT_THROW((void)m->BlobSize(), EExpandedSizeExceeded);
        } else {
            EXPECT_EQ(m->AsString(), plain);
        }
        EXPECT_EQ(Stored("m"), c.Stored);
    }
}
