// Moving through records and changing them: what the dataset shows and what the file holds.
#include <gtest/gtest.h>

#include "DbTestSupport.h"

using namespace vcl;
using namespace vcldb_test;

namespace {

const char* kThree =
    "CREATE TABLE t (id INTEGER PRIMARY KEY, name VARCHAR(20), score REAL);"
    "INSERT INTO t VALUES (1, 'one', 1.5), (2, 'two', 2.5), (3, 'three', 3.5);";

std::string Names(TDataSet& ds) {
    std::string s;
    ds.First();
    while (!ds.Eof()) {
        s += ds.FieldByName("name")->AsString() + ",";
        ds.Next();
    }
    return s;
}

}  // namespace

TEST(Navigation, MovesAndReportsEdges) {
    TempDir dir;
    Db db(dir, kThree);
    int scrolls = 0;
    db.Table.AfterScroll = [&](TDataSet&) { ++scrolls; };
    db.Table.Open();
    TField* name = db.Table.FieldByName("NAME");  // any letter case
    EXPECT_EQ(db.Table.RecordCount(), 3);
    EXPECT_TRUE(db.Table.Bof());
    EXPECT_FALSE(db.Table.Eof());
    EXPECT_EQ(db.Table.RecNo(), 1);
    EXPECT_EQ(name->AsString(), "one");

    db.Table.Prior();  // already at the first record
    EXPECT_TRUE(db.Table.Bof());
    EXPECT_EQ(db.Table.RecNo(), 1);
    db.Table.Next();
    EXPECT_FALSE(db.Table.Bof());
    EXPECT_EQ(name->AsString(), "two");
    EXPECT_EQ(db.Table.MoveBy(5), 1);  // stops at the last record
    EXPECT_TRUE(db.Table.Eof());
    EXPECT_EQ(name->AsString(), "three");
    EXPECT_EQ(db.Table.MoveBy(-5), -2);
    EXPECT_TRUE(db.Table.Bof());
    db.Table.Last();
    EXPECT_TRUE(db.Table.Eof());
    EXPECT_EQ(db.Table.RecNo(), 3);
    db.Table.First();
    EXPECT_EQ(db.Table.RecNo(), 1);
    EXPECT_EQ(scrolls, 6);
    EXPECT_EQ(Names(db.Table), "one,two,three,");
}

TEST(Navigation, EmptyTableIsBofAndEofWithNullFields) {
    TempDir dir;
    Db db(dir, "CREATE TABLE t (a INTEGER, b TEXT);");
    db.Table.Open();
    EXPECT_TRUE(db.Table.Bof());
    EXPECT_TRUE(db.Table.Eof());
    EXPECT_TRUE(db.Table.IsEmpty());
    EXPECT_EQ(db.Table.RecNo(), 0);
    db.Table.Next();
    EXPECT_TRUE(db.Table.Eof());
    EXPECT_TRUE(db.Table.FieldByName("a")->IsNull());
    EXPECT_EQ(db.Table.FieldByName("b")->AsString(), "");
    EXPECT_THROW(db.Table.Delete(), EDatabaseError);
}

TEST(Editing, EditInsertAppendDeleteCancelReachTheFile) {
    TempDir dir;
    Db db(dir, kThree);
    db.Table.Open();
    TField* name = db.Table.FieldByName("name");
    TField* score = db.Table.FieldByName("score");

    // Writing outside edit state is refused.
    EXPECT_THROW(name->SetAsString("x"), EDatabaseError);

    db.Table.Next();
    db.Table.Edit();
    EXPECT_EQ(db.Table.State(), dsEdit);
    name->SetAsString("TWO");
    score->SetAsFloat(20.25);
    db.Table.Post();
    EXPECT_EQ(db.Table.State(), dsBrowse);
    EXPECT_EQ(RawValue(db.Path, "SELECT name || '/' || score FROM t WHERE id = 2"), "TWO/20.25");

    // Insert goes before the current record, Append after the last; ids come back from the file.
    db.Table.Insert();
    name->SetAsString("inserted");
    db.Table.Post();
    EXPECT_EQ(db.Table.RecNo(), 2);
    EXPECT_EQ(db.Table.FieldByName("id")->AsInteger(), 4);
    db.Table.Append();
    name->SetAsString("appended");
    db.Table.Post();
    EXPECT_EQ(db.Table.RecNo(), 5);
    EXPECT_EQ(Names(db.Table), "one,inserted,TWO,three,appended,");
    EXPECT_EQ(RawValue(db.Path, "SELECT count(*) FROM t"), "5");

    // Cancel drops the edit; Delete removes the current record from both.
    db.Table.First();
    db.Table.Edit();
    name->SetAsString("changed");
    db.Table.Cancel();
    EXPECT_EQ(name->AsString(), "one");
    db.Table.Delete();
    EXPECT_EQ(name->AsString(), "inserted");
    EXPECT_EQ(RawValue(db.Path, "SELECT count(*) FROM t WHERE name = 'one'"), "0");
    db.Table.Last();
    db.Table.Delete();
    EXPECT_EQ(name->AsString(), "three");
    EXPECT_EQ(db.Table.RecordCount(), 3);

    // Moving away posts a pending edit.
    db.Table.Edit();
    name->SetAsString("moved away");
    db.Table.First();
    EXPECT_EQ(RawValue(db.Path, "SELECT count(*) FROM t WHERE name = 'moved away'"), "1");
}

TEST(Editing, OnlyWrittenColumnsAreStored) {
    TempDir dir;
    Db db(dir, "CREATE TABLE t (a TEXT, b TEXT DEFAULT 'dflt', c INTEGER);"
               "INSERT INTO t VALUES ('x', 'y', 1);");
    db.Table.Open();
    db.Table.Edit();
    db.Table.FieldByName("a")->SetAsString("new");
    // Meanwhile another user changes b: our post must not put the old b back.
    RawExec(db.Path, "UPDATE t SET b = 'theirs'");
    db.Table.Post();
    EXPECT_EQ(RawValue(db.Path, "SELECT a || b FROM t"), "newtheirs");

    // An insert leaves untouched columns to the database's defaults and shows them.
    db.Table.Append();
    db.Table.FieldByName("c")->SetAsInteger(7);
    db.Table.Post();
    EXPECT_EQ(db.Table.FieldByName("b")->AsString(), "dflt");
    EXPECT_TRUE(db.Table.FieldByName("a")->IsNull());
}

TEST(Editing, EventsComeInOrder) {
    TempDir dir;
    Db db(dir, kThree);
    std::string log;
    auto logger = [&](const char* what) { return [&log, what](TDataSet&) { log += what; log += ' '; }; };
    db.Table.BeforeOpen = logger("BeforeOpen");
    db.Table.AfterOpen = logger("AfterOpen");
    db.Table.BeforePost = logger("BeforePost");
    db.Table.AfterPost = logger("AfterPost");
    db.Table.BeforeCancel = logger("BeforeCancel");
    db.Table.AfterCancel = logger("AfterCancel");
    db.Table.BeforeDelete = logger("BeforeDelete");
    db.Table.AfterDelete = logger("AfterDelete");
    db.Table.BeforeScroll = logger("BeforeScroll");
    db.Table.AfterScroll = logger("AfterScroll");
    db.Table.BeforeClose = logger("BeforeClose");
    db.Table.AfterClose = logger("AfterClose");
    db.Table.Open();
    db.Table.Next();
    db.Table.Edit();
    db.Table.FieldByName("name")->SetAsString("x");
    db.Table.Post();
    db.Table.Edit();
    db.Table.Cancel();
    db.Table.Delete();
    db.Table.Close();
    EXPECT_EQ(log,
              "BeforeOpen AfterOpen BeforeScroll AfterScroll BeforePost AfterPost BeforeCancel AfterCancel "
              "BeforeDelete AfterDelete BeforeClose AfterClose ");
}

TEST(Editing, TwoConnectionsSeeEachOthersPostsAfterRefresh) {
    TempDir dir;
    Db first(dir, kThree);
    TSQLiteConnection other(nullptr);
    other.SetDatabaseName(first.Path);
    other.Open();
    TSQLiteTable second(nullptr);
    second.SetConnection(&other);
    second.SetTableName("t");
    first.Table.Open();
    second.Open();
    second.Last();

    first.Table.Last();
    first.Table.Edit();
    first.Table.FieldByName("name")->SetAsString("changed by first");
    first.Table.Post();
    first.Table.Append();
    first.Table.FieldByName("name")->SetAsString("added by first");
    first.Table.Post();

    EXPECT_EQ(second.FieldByName("name")->AsString(), "three");
    second.Refresh();
    EXPECT_EQ(second.FieldByName("name")->AsString(), "changed by first");  // same record
    EXPECT_EQ(second.RecordCount(), 4);
}

TEST(Query, NamedParametersAndReadOnly) {
    TempDir dir;
    Db db(dir, kThree);
    TSQLiteQuery query(nullptr);
    query.SetConnection(&db.Connection);
    query.SetSQL("SELECT id, name, score * 2 AS doubled, count(*) OVER () AS n FROM t WHERE name <> :skip ORDER BY id");
    EXPECT_THROW(query.Open(), EDatabaseError);  // :skip has no value
    query.ParamByName("skip").SetAsString("two");
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    EXPECT_EQ(query.FieldByName("doubled")->DataType(), ftFloat);
    EXPECT_EQ(query.FieldByName("n")->DataType(), ftInteger);
    query.Last();
    EXPECT_EQ(query.FieldByName("name")->AsString(), "three");
    EXPECT_DOUBLE_EQ(query.FieldByName("doubled")->AsFloat(), 7.0);
    EXPECT_THROW(query.Edit(), EDatabaseError);
    EXPECT_THROW(query.Append(), EDatabaseError);
    query.Close();

    for (const char* sql : {"DELETE FROM t", "SELECT 1; DELETE FROM t", "SELECT * FROM nowhere"}) {
        query.SetSQL(sql);
        EXPECT_THROW(query.Open(), EDatabaseError) << sql;
        EXPECT_FALSE(query.Active());
    }
    EXPECT_EQ(RawValue(db.Path, "SELECT count(*) FROM t"), "3");
}
