// Field definitions, default and persistent fields, conversions and ownership.
#include <gtest/gtest.h>

#include "Backends.h"
#include "vcl/StringList.h"
#include "vcl/CodePages.h"

using namespace vcl;
using namespace vcldb_test;

TEST(Fields, DeclaredTypesGiveFieldTypesAndClasses) {
    TempDir dir;
    Db db(dir,
          "CREATE TABLE t (i INTEGER, r REAL, f FLOAT, d DOUBLE PRECISION, v VARCHAR(40), x TEXT, b BLOB,"
          " m MEMO, g GRAPHIC, tb TYPEDBINARY, weird \"odd type\");");
    struct Case {
        const char* Name;
        TFieldType Type;
        int Size;
    };
    const Case cases[] = {{"i", ftInteger, 0}, {"r", ftFloat, 0},        {"f", ftFloat, 0},     {"d", ftFloat, 0},
                          {"v", ftString, 40}, {"x", ftString, 0},       {"b", ftBlob, 0},      {"m", ftMemo, 0},
                          {"g", ftGraphic, 0}, {"tb", ftTypedBinary, 0}, {"weird", ftString, 0}};
    db.Table.FieldDefs().Update();  // readable while closed
    ASSERT_EQ(db.Table.FieldDefs().Count(), 11);
    EXPECT_EQ(db.Table.FieldDefs().IndexOf("nothere"), -1);
    for (const Case& c : cases) {
        const int index = db.Table.FieldDefs().IndexOf(c.Name);
        ASSERT_GE(index, 0) << c.Name;
        EXPECT_EQ(db.Table.FieldDefs()[index].DataType(), c.Type) << c.Name;
        EXPECT_EQ(db.Table.FieldDefs()[index].Size(), c.Size) << c.Name;
    }
    db.Table.Open();
    for (const Case& c : cases) {
        TField* f = db.Table.FindField(c.Name);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->DataType(), c.Type) << c.Name;
        EXPECT_EQ(f->IsBlob(), IsBlobType(c.Type)) << c.Name;
        EXPECT_EQ(f->DisplayLabel(), c.Name);
    }
    EXPECT_NE(dynamic_cast<TMemoField*>(db.Table.FindField("m")), nullptr);
    EXPECT_NE(dynamic_cast<TGraphicField*>(db.Table.FindField("g")), nullptr);
    EXPECT_NE(dynamic_cast<TIntegerField*>(db.Table.FindField("i")), nullptr);
    EXPECT_EQ(db.Table.FindField("nothere"), nullptr);
    EXPECT_THROW(db.Table.FieldByName("nothere"), EDatabaseError);
    // Form files name the types by these numbers and names.
    EXPECT_EQ(FieldTypeName(ftTypedBinary), "ftTypedBinary");
    EXPECT_EQ(static_cast<int>(FieldTypeByName("ftMemo")), 16);
}

using PersistentFields = BackendTest;

TEST_P(PersistentFields, AreUsedAndDefaultsFillTheRest) {
    AnyDb db(GetParam(), dir, "CREATE TABLE t (a INTEGER, notes MEMO); INSERT INTO t VALUES (1, 'hello');");
    TComponent form(nullptr);
    auto* notes = new TMemoField(&form);  // the form owns it, not the dataset
    notes->SetFieldName("Notes");
    notes->SetDataSet(&db.Table());
    db.Table().Open();
    EXPECT_EQ(db.Table().FindField("notes"), notes);
    EXPECT_EQ(notes->AsString(), "hello");
    EXPECT_EQ(db.Table().Fields().Count(), 2);
    TField* a = db.Table().FindField("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Owner(), &db.Table());

    // Attaching or detaching while open is refused.
    TMemoField late(nullptr);
    late.SetFieldName("a");
    EXPECT_THROW(late.SetDataSet(&db.Table()), EDatabaseError);
    EXPECT_THROW(notes->SetDataSet(nullptr), EDatabaseError);

    // Closing drops the default fields and keeps the persistent one.
    db.Table().Close();
    EXPECT_EQ(db.Table().FindField("a"), nullptr);
    EXPECT_EQ(db.Table().FindField("notes"), notes);

    // A persistent field for a column the table lacks fails the open, cleanly.
    auto* ghost = new TStringField(&form);
    ghost->SetFieldName("ghost");
    ghost->SetDataSet(&db.Table());
    EXPECT_THROW(db.Table().Open(), EDatabaseError);
    EXPECT_FALSE(db.Table().Active());
    delete ghost;  // freeing a field detaches it
    EXPECT_EQ(db.Table().Fields().Count(), 1);
    db.Table().Open();
    EXPECT_EQ(notes->AsString(), "hello");
}

INSTANTIATE_FOR_BACKENDS(PersistentFields);

TEST(Fields, FreeingEitherSideDetaches) {
    TempDir dir;
    TComponent form(nullptr);
    auto* field = new TStringField(&form);
    {
        Db db(dir, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('v');");
        field->SetFieldName("a");
        field->SetDataSet(&db.Table);
        db.Table.Open();
        EXPECT_EQ(field->AsString(), "v");
    }
    EXPECT_EQ(field->DataSet(), nullptr);
    EXPECT_TRUE(field->IsNull());
    {
        Db db(dir, "", "t");
        db.Table.Open();
        delete db.Table.FindField("a");  // a field freed while open leaves the dataset
        EXPECT_EQ(db.Table.FindField("a"), nullptr);
    }
}

TEST(Fields, ConversionsNullsAndValidChars) {
    TempDir dir;
    Db db(dir, "CREATE TABLE t (i INTEGER, r REAL, s TEXT); INSERT INTO t VALUES (NULL, NULL, NULL);");
    db.Table.Open();
    TField* i = db.Table.FieldByName("i");
    TField* r = db.Table.FieldByName("r");
    TField* s = db.Table.FieldByName("s");
    for (TField* f : {i, r, s}) {
        EXPECT_TRUE(f->IsNull());
        EXPECT_TRUE(f->AsVariant().IsNull());
    }
    db.Table.Edit();
    s->SetAsString("");
    EXPECT_FALSE(s->IsNull());  // an empty string is a value, not NULL
    i->SetAsString("-42");
    EXPECT_EQ(i->AsInteger(), -42);
    EXPECT_THROW(i->SetAsString("4x2"), EDatabaseError);
    EXPECT_EQ(i->AsInteger(), -42);
    r->SetAsVariant(TVariant(2.5));
    EXPECT_EQ(r->AsString(), "2.5");
    EXPECT_THROW(r->SetAsString("abc"), EDatabaseError);
    i->SetAsVariant(TVariant());
    EXPECT_TRUE(i->IsNull());
    db.Table.Post();
    EXPECT_EQ(RawValue(db.Path, "SELECT quote(i) || quote(r) || quote(s) FROM t"), "NULL2.5''");

    // Text another program stored in a numeric column shows as it is; reading it as a
    // number is a clear error.
    RawExec(db.Path, "UPDATE t SET i = 'n/a'");
    db.Table.Refresh();
    EXPECT_EQ(i->AsString(), "n/a");
    EXPECT_EQ(i->DisplayText(), "n/a");
    EXPECT_THROW(i->AsInteger(), EDatabaseError);
    // So does a real number no integer can hold.
    RawExec(db.Path, "UPDATE t SET i = 1e300");
    db.Table.Refresh();
    EXPECT_EQ(i->DisplayText(), TVariant(1e300).AsString());
    EXPECT_THROW(i->AsInteger(), EDatabaseError);

    EXPECT_TRUE(i->IsValidChar('7'));
    EXPECT_FALSE(i->IsValidChar('a'));
    EXPECT_TRUE(r->IsValidChar('.'));
    EXPECT_TRUE(s->IsValidChar('a'));
}

TEST(Fields, CodePageTranslatesTextBothWaysAndRefusesWhatItCannotHold) {
    TempDir dir;
    // Stored in code page 1252: e-acute is 0xE9, the euro sign 0x80.
    Db db(dir, "CREATE TABLE t (s TEXT, m MEMO); INSERT INTO t VALUES (CAST(x'636166E9' AS TEXT), x'6C696E65310A80');");
    ASSERT_EQ(db.Connection.CodePage(), 1252);
    db.Table.Open();
    TField* s = db.Table.FieldByName("s");
    TField* m = db.Table.FieldByName("m");
    EXPECT_EQ(s->AsString(), "caf\xC3\xA9");
    EXPECT_EQ(m->AsString(), "line1\n\xE2\x82\xAC");  // stored line breaks are shown as they are

    // Posting a record whose text nobody touched rewrites nothing.
    db.Table.Edit();
    db.Table.Post();
    EXPECT_EQ(RawValue(db.Path, "SELECT hex(m) FROM t"), "6C696E65310A80");

    db.Table.Edit();
    m->SetAsString("\xE2\x82\xAC 5\nnext");
    s->SetAsString("na\xC3\xAFve");
    db.Table.Post();
    EXPECT_EQ(RawValue(db.Path, "SELECT hex(m) FROM t"),
              "802035"
              "0D0A"
              "6E657874");
    EXPECT_EQ(RawValue(db.Path, "SELECT hex(s) FROM t"), "6E61EF7665");

    // A character 1252 cannot hold is refused, and the record keeps its values.
    db.Table.Edit();
    EXPECT_THROW(m->SetAsString("\xE4\xB8\xAD"), EDatabaseError);
    EXPECT_THROW(s->SetAsString("\xE4\xB8\xAD"), EDatabaseError);
    EXPECT_EQ(s->AsString(), "na\xC3\xAFve");
    db.Table.Cancel();

    // Every 1252 byte survives decoding and encoding.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    std::string back, problem;
    ASSERT_TRUE(EncodeText(DecodeText(all, 1252), 1252, back, problem)) << problem;
    EXPECT_EQ(back, all);

    // With UTF-8 the bytes pass unchanged.
    db.Table.Close();
    db.Connection.SetCodePage(65001);
    db.Table.Open();
    EXPECT_EQ(db.Table.FieldByName("s")->AsString(), "na\xEFve");
    EXPECT_THROW(db.Connection.SetCodePage(437), EDatabaseError);
}
