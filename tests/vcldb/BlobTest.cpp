// Blob streams in every mode, with blobs cached and not, and the blob field's transfers.
#include <gtest/gtest.h>

#include "Backends.h"
#include "support/MemoryIo.h"
#include "vcl/StringList.h"

using namespace vcl;
using namespace vcldb_test;

namespace {

// On each back end, with blobs cached and not.
class BlobModes : public ::testing::TestWithParam<std::tuple<Backend, bool>> {
protected:
    void SetUp() override {
        REQUIRE_BACKEND(std::get<0>(GetParam()));
        db = std::make_unique<AnyDb>(std::get<0>(GetParam()), dir, "CREATE TABLE t (id {key}, b BLOB, m MEMO);");
        db->Exec("INSERT INTO t (b, m) VALUES (" + db->Database.Hex("00010203") + ", 'memo text'), (NULL, NULL);");
        db->Table().SetCacheBlobs(std::get<1>(GetParam()));
        db->Table().Open();
        b = db->Table().FieldByName("b");
    }
    void TearDown() override { db.reset(); }
    std::string Read() {
        TBlobStream s(b, bmRead);
        return ReadAll(s);
    }
    TempDir dir;
    std::unique_ptr<AnyDb> db;
    TField* b = nullptr;
};

}  // namespace

TEST_P(BlobModes, ReadWriteAndReadWrite) {
    EXPECT_EQ(Read(), std::string("\0\1\2\3", 4));
    EXPECT_EQ(static_cast<TBlobField*>(b)->BlobSize(), 4);
    {
        TBlobStream s(b, bmRead);
        EXPECT_THROW(s.WriteBuffer("x", 1), EDatabaseError);
    }
    // Writing needs edit or insert state.
    EXPECT_THROW(TBlobStream(b, bmWrite), EDatabaseError);
    EXPECT_THROW(TBlobStream(b, bmReadWrite), EDatabaseError);

    db->Table().Edit();
    {
        TBlobStream s(b, bmReadWrite);  // starts with the stored bytes
        EXPECT_EQ(s.Size(), 4);
        s.Seek(2, soFromBeginning);
        s.WriteBuffer("XYZ", 3);
        s.Close();
    }
    EXPECT_TRUE(b->Modified());
    // The unposted edit is what readers of the record see, cached or not.
    EXPECT_EQ(Read(), std::string("\0\1XYZ", 5));
    {
        TBlobStream s(b, bmReadWrite);
        s.Seek(1, soFromBeginning);
        s.Truncate();
        s.Close();
    }
    EXPECT_EQ(Read(), std::string("\0", 1));
    {
        TBlobStream s(b, bmWrite);  // starts empty
        EXPECT_EQ(s.Size(), 0);
        s.WriteBuffer("new", 3);
        s.Close();
    }
    db->Table().Post();
    EXPECT_FALSE(b->Modified());
    EXPECT_EQ(Read(), "new");
    EXPECT_EQ(db->Value("SELECT b FROM t WHERE id = 1"), "new");
}

TEST_P(BlobModes, AStreamDroppedWithoutCloseStoresNothing) {
    db->Table().Edit();
    {
        TBlobStream s(b, bmWrite);
        s.WriteBuffer("partial", 7);
    }
    EXPECT_FALSE(b->Modified());
    EXPECT_EQ(Read(), std::string("\0\1\2\3", 4));
    db->Table().Cancel();
}

TEST_P(BlobModes, EmptyBlobIsNullBeforeAndAfterPost) {
    EXPECT_FALSE(b->IsNull());
    db->Table().Edit();
    b->SetAsString("");
    EXPECT_TRUE(b->IsNull());
    db->Table().Post();
    EXPECT_TRUE(b->IsNull());
    EXPECT_EQ(db->Value("SELECT b FROM t WHERE id = 1"), "<null>");
    db->Table().Next();
    EXPECT_TRUE(b->IsNull());
    EXPECT_EQ(Read(), "");
    db->Table().Edit();
    b->Clear();
    EXPECT_TRUE(b->Modified());  // emptying is a change too
    db->Table().Cancel();
}

TEST_P(BlobModes, CachedBlobsWaitForRefreshUncachedOnesDoNot) {
    EXPECT_EQ(Read(), std::string("\0\1\2\3", 4));
    db->Exec("UPDATE t SET b = " + db->Database.Hex("FF") + " WHERE id = 1");
    const bool cached = std::get<1>(GetParam());
    if (cached) {
        EXPECT_EQ(Read(), std::string("\0\1\2\3", 4));
    } else if (std::get<0>(GetParam()) == Backend::Pg) {
        // The server refuses a value of a row changed since the record was read, so it is
        // never shown beside the older record's other values.
        EXPECT_THROW(Read(), vcl::EDatabaseError);
    } else {
        EXPECT_EQ(Read(), "\xFF");
    }
    db->Table().Refresh();
    EXPECT_EQ(Read(), "\xFF");
}

INSTANTIATE_TEST_SUITE_P(
    CacheBlobs, BlobModes, ::testing::Combine(::testing::Values(Backend::SQLite, Backend::Pg), ::testing::Bool()),
    [](const auto& info) {
        return BackendName({std::get<0>(info.param), 0}) + (std::get<1>(info.param) ? "Cached" : "Uncached");
    });

TEST(BlobField, ValuesKeepTheirBytesWhateverTheDeclaredAffinity) {
    TempDir dir;
    Db db(dir, "CREATE TABLE t (m MEMO, g GRAPHIC, tb TYPEDBINARY);");
    db.Table.Open();
    db.Table.Append();
    // MEMO and GRAPHIC columns have numeric affinity: bound as text, '007' would become 7.
    db.Table.FieldByName("m")->SetAsString("007");
    db.Table.FieldByName("g")->SetAsString("1e3");
    db.Table.FieldByName("tb")->SetAsString(std::string("\0\0", 2));
    db.Table.Post();
    EXPECT_EQ(RawValue(db.Path, "SELECT typeof(m) || typeof(g) || typeof(tb) FROM t"), "blobblobblob");
    db.Table.Close();
    db.Table.Open();
    EXPECT_EQ(db.Table.FieldByName("m")->AsString(), "007");
    EXPECT_EQ(db.Table.FieldByName("g")->AsString(), "1e3");
    EXPECT_EQ(db.Table.FieldByName("tb")->AsString(), std::string("\0\0", 2));
}

TEST(BlobField, StreamsFilesAndStringLists) {
    TempDir dir;
    Db db(dir, "CREATE TABLE t (b BLOB, m MEMO); INSERT INTO t VALUES (NULL, NULL);");
    db.Table.Open();
    auto* b = static_cast<TBlobField*>(db.Table.FieldByName("b"));
    auto* m = static_cast<TBlobField*>(db.Table.FieldByName("m"));
    EXPECT_FALSE(b->Transliterate());
    EXPECT_TRUE(m->Transliterate());
    EXPECT_EQ(b->DisplayText(), "(BLOB)");  // never the bytes

    db.Table.Edit();
    TMemoryStream source;
    brevix::test::Fill(source, std::string("\0bytes\0", 7));
    source.SetPosition(source.Size());  // loading takes the whole source anyway
    b->LoadFromStream(source);
    EXPECT_EQ(b->AsString(), std::string("\0bytes\0", 7));
    TMemoryStream saved;
    saved.WriteBuffer(">", 1);
    b->SaveToStream(saved);  // at the destination's position
    EXPECT_EQ(brevix::test::Contents(saved), std::string(">\0bytes\0", 8));

    b->SaveToFile((dir.Path() + "out.bin"));
    b->Clear();
    b->LoadFromFile((dir.Path() + "out.bin"));
    EXPECT_EQ(b->AsString(), std::string("\0bytes\0", 7));
    EXPECT_THROW(b->LoadFromFile((dir.Path() + "missing")), EFOpenError);

    TStringList lines{"first", "second"};
    m->Assign(lines);
    EXPECT_EQ(m->AsString(), "first\r\nsecond\r\n");
    TStringList out;
    out.Assign(*m);  // the field fills the list
    EXPECT_EQ(out.Count(), 2);
    EXPECT_EQ(out[1], "second");
    db.Table.Post();
    EXPECT_EQ(RawValue(db.Path, "SELECT m FROM t"), "first\r\nsecond\r\n");

    // Assigning a non-blob thing is refused with the assignment error, unless a transfer
    // for its class was registered (as the picture classes do).
    db.Table.Edit();
    TSQLiteConnection notAField(nullptr);
    EXPECT_THROW(b->Assign(notAField), EConvertError);
    EXPECT_THROW(notAField.Assign(*b), EConvertError);
    TBlobField::RegisterAssignFrom([](TBlobField& field, const TPersistent& source) {
        if (dynamic_cast<const TSQLiteConnection*>(&source) == nullptr) return false;
        field.SetAsString("from a connection");
        return true;
    });
    b->Assign(notAField);
    EXPECT_EQ(b->AsString(), "from a connection");
    db.Table.Cancel();
}

namespace {

// A field that shows its stored bytes reversed, like a field that keeps them coded.
class TReversingField : public TBlobField {
public:
    using TBlobField::TBlobField;
    int Loads = 0;
    void LoadFromStream(TStream& source) override {
        ++Loads;
        TMemoryStream plain;
        plain.CopyFrom(source, 0);
        std::string s = brevix::test::Contents(plain);
        SetAsString(std::string(s.rbegin(), s.rend()));
    }

protected:
    std::string GetAsString() const override {
        const std::string s = TBlobField::GetAsString();
        return std::string(s.rbegin(), s.rend());
    }
};

}  // namespace

TEST(BlobField, DerivedOperationsAreReachedAndAssignCopiesStoredBytes) {
    TempDir dir;
    Db db(dir, "CREATE TABLE t (coded BLOB, plain BLOB); INSERT INTO t VALUES (NULL, NULL);");
    TReversingField coded(nullptr);
    coded.SetFieldName("coded");
    coded.SetDataSet(&db.Table);
    db.Table.Open();
    auto* plain = static_cast<TBlobField*>(db.Table.FieldByName("plain"));
    db.Table.Edit();

    TBlobField& asBase = coded;
    TMemoryStream source;
    brevix::test::Fill(source, "abc");
    asBase.LoadFromStream(source);
    EXPECT_EQ(coded.Loads, 1);
    EXPECT_EQ(asBase.AsString(), "abc");

    // The base Assign copies what is stored, not what the source shows.
    plain->Assign(coded);
    EXPECT_EQ(plain->AsString(), "cba");
    db.Table.Post();
    EXPECT_EQ(RawValue(db.Path, "SELECT coded || '|' || plain FROM t"), "cba|cba");
}
