// Moving through records and changing them: what the dataset shows and what the file holds.
#include <gtest/gtest.h>

#include "Backends.h"
#include "vcldb/DataSource.h"

using namespace vcl;
using namespace vcldb_test;

namespace {

// Moves through, edits and queries a small table, comparing what the dataset shows with what a
// separate SELECT finds in the database. Most tests start from these three rows, whose generated
// ids are 1 to 3, and take their backend from GetParam(). Changes stay pending in the dataset
// until Post, or until a move posts them. Event handlers and counters are attached before Open, so
// that notifications raised by opening would be noticed too.
const char* kThree =
    "CREATE TABLE t (id {key}, name VARCHAR(20), score REAL);"
    "INSERT INTO t (name, score) VALUES ('one', 1.5), ('two', 2.5), ('three', 3.5);";

using Navigation = BackendTest;
using Editing = BackendTest;
using Query = BackendTest;

// Moves the dataset itself: it goes to the first record, which posts a pending edit, and ends on
// the last one. Each name is followed by a comma, so an empty dataset gives an empty string.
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

TEST_P(Navigation, MovesAndReportsEdges) {
    AnyDb db(GetParam(), dir, kThree);
    int scrolls = 0;
    db.Table().AfterScroll = [&](TDataSet&) { ++scrolls; };
    db.Table().Open();
    TField* name = db.Table().FieldByName("NAME");  // any letter case
    EXPECT_EQ(db.Table().RecordCount(), 3);
    EXPECT_TRUE(db.Table().Bof());
    EXPECT_FALSE(db.Table().Eof());
    EXPECT_EQ(db.Table().RecNo(), 1);
    EXPECT_EQ(name->AsString(), "one");

    db.Table().Prior();  // already at the first record
    EXPECT_TRUE(db.Table().Bof());
    EXPECT_EQ(db.Table().RecNo(), 1);
    db.Table().Next();
    EXPECT_FALSE(db.Table().Bof());
    EXPECT_EQ(name->AsString(), "two");
    // MoveBy returns the steps really made: from record 2 of 3 only one is possible, and going
    // back from record 3 gives -2.
    EXPECT_EQ(db.Table().MoveBy(5), 1);  // stops at the last record
    EXPECT_TRUE(db.Table().Eof());
    EXPECT_EQ(name->AsString(), "three");
    EXPECT_EQ(db.Table().MoveBy(-5), -2);
    EXPECT_TRUE(db.Table().Bof());
    db.Table().Last();
    EXPECT_TRUE(db.Table().Eof());
    EXPECT_EQ(db.Table().RecNo(), 3);
    db.Table().First();
    EXPECT_EQ(db.Table().RecNo(), 1);
    // The six are Prior, Next, the two MoveBy calls, Last and First. Prior counts although it
    // could not move, while Open raises no scroll event.
    EXPECT_EQ(scrolls, 6);
    EXPECT_EQ(Names(db.Table()), "one,two,three,");
}

// Painting copies of controls for other rows: the fields read another record in place,
// without moving, leaving the edit state or telling anyone.
TEST_P(Navigation, ADisplayRecordIsReadInPlace) {
    AnyDb db(GetParam(), dir, kThree);
    int scrolls = 0, changes = 0;
    db.Table().AfterScroll = [&](TDataSet&) { ++scrolls; };
    TDataSource source(nullptr);
    source.SetDataSet(&db.Table());
    source.OnDataChange = [&](TObject*, TField*) { ++changes; };
    db.Table().Open();
    TField* name = db.Table().FieldByName("name");
    db.Table().Edit();
    name->SetAsString("uno");
    // Opening and editing may already have raised changes, so counting starts again just before
    // the display record is used.
    changes = 0;
    // Display records count from 1 like RecNo, which stays at 1 while the fields read record 3.
    db.Table().SetDisplayRecord(3);
    EXPECT_EQ(name->AsString(), "three");
    EXPECT_EQ(db.Table().State(), dsEdit);
    EXPECT_EQ(db.Table().RecNo(), 1);
    db.Table().SetDisplayRecord(4);  // no such record: the current one
    EXPECT_EQ(name->AsString(), "uno");
    db.Table().SetDisplayRecord(2);
    EXPECT_EQ(name->AsString(), "two");
    // Zero switches back to the current record, including its text that is not posted yet.
    db.Table().SetDisplayRecord(0);
    EXPECT_EQ(name->AsString(), "uno");
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(changes, 0);
    db.Table().Post();
    EXPECT_EQ(Names(db.Table()), "uno,two,three,");

    // Closing forgets it.
    db.Table().SetDisplayRecord(3);
    db.Table().Close();
    db.Table().Open();
    EXPECT_EQ(db.Table().FieldByName("name")->AsString(), "uno");
}

TEST_P(Navigation, EmptyTableIsBofAndEofWithNullFields) {
    AnyDb db(GetParam(), dir, "CREATE TABLE t (id {key}, a INTEGER, b TEXT);");
    db.Table().Open();
    EXPECT_TRUE(db.Table().Bof());
    EXPECT_TRUE(db.Table().Eof());
    EXPECT_TRUE(db.Table().IsEmpty());
    // RecNo counts from 1, so 0 means that there is no current record.
    EXPECT_EQ(db.Table().RecNo(), 0);
    db.Table().Next();
    EXPECT_TRUE(db.Table().Eof());
    EXPECT_TRUE(db.Table().FieldByName("a")->IsNull());
    EXPECT_EQ(db.Table().FieldByName("b")->AsString(), "");
    // With no current record there is nothing to delete, and that is an error, not a silent no-op.
    EXPECT_THROW(db.Table().Delete(), EDatabaseError);
}

TEST_P(Editing, EditInsertAppendDeleteCancelReachTheFile) {
    AnyDb db(GetParam(), dir, kThree);
    db.Table().Open();
    TField* name = db.Table().FieldByName("name");
    TField* score = db.Table().FieldByName("score");

    // Writing outside edit state is refused.
    EXPECT_THROW(name->SetAsString("x"), EDatabaseError);

    db.Table().Next();
    db.Table().Edit();
    EXPECT_EQ(db.Table().State(), dsEdit);
    name->SetAsString("TWO");
    // 20.25 is exact in binary floating point, so its text form in the database can be compared
    // literally.
    score->SetAsFloat(20.25);
    db.Table().Post();
    EXPECT_EQ(db.Table().State(), dsBrowse);
    EXPECT_EQ(db.Value("SELECT name || '/' || score FROM t WHERE id = 2"), "TWO/20.25");

    // Insert goes before the current record, Append after the last; ids come back from the file.
    db.Table().Insert();
    name->SetAsString("inserted");
    db.Table().Post();
    // The insert was made on record 2, so the new record takes that position and "TWO" moves to 3,
    // although the new id is 4.
    EXPECT_EQ(db.Table().RecNo(), 2);
    EXPECT_EQ(db.Table().FieldByName("id")->AsInteger(), 4);
    db.Table().Append();
    name->SetAsString("appended");
    db.Table().Post();
    EXPECT_EQ(db.Table().RecNo(), 5);
    // The dataset keeps the records where they were inserted and not in key order: the ids here
    // run 1, 4, 2, 3, 5.
    EXPECT_EQ(Names(db.Table()), "one,inserted,TWO,three,appended,");
    EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "5");

    // Cancel drops the edit; Delete removes the current record from both.
    db.Table().First();
    db.Table().Edit();
    name->SetAsString("changed");
    db.Table().Cancel();
    EXPECT_EQ(name->AsString(), "one");
    db.Table().Delete();
    // After a delete the following record becomes current; after deleting the last one, as below,
    // it is the one before.
    EXPECT_EQ(name->AsString(), "inserted");
    EXPECT_EQ(db.Value("SELECT count(*) FROM t WHERE name = 'one'"), "0");
    db.Table().Last();
    db.Table().Delete();
    EXPECT_EQ(name->AsString(), "three");
    EXPECT_EQ(db.Table().RecordCount(), 3);

    // Moving away posts a pending edit.
    db.Table().Edit();
    name->SetAsString("moved away");
    // No Post is called: the move alone must write the edit to the database.
    db.Table().First();
    EXPECT_EQ(db.Value("SELECT count(*) FROM t WHERE name = 'moved away'"), "1");
}

TEST_P(Editing, OnlyWrittenColumnsAreStored) {
    AnyDb db(GetParam(), dir,
             "CREATE TABLE t (id {key}, a TEXT, b TEXT DEFAULT 'dflt', c INTEGER);"
             "INSERT INTO t (a, b, c) VALUES ('x', 'y', 1);");
    db.Table().Open();
    db.Table().Edit();
    db.Table().FieldByName("a")->SetAsString("new");
    // Meanwhile another user changes b: our post must not put the old b back. On a
    // shared server the post is refused instead, keeping the edit, until the user has
    // seen the other change.
    db.Exec("UPDATE t SET b = 'theirs'");
    if (IsPg()) {
        try {
            db.Table().Post();
            ADD_FAILURE() << "a post over another user's change went through";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find("changed by another user"), std::string::npos) << e.Message();
        }
        EXPECT_EQ(db.Table().State(), dsEdit);
        EXPECT_EQ(db.Table().FieldByName("a")->AsString(), "new");
        // The other user's b is there and a is still the old "x", so the refused post wrote
        // nothing.
        EXPECT_EQ(db.Value("SELECT a || b FROM t"), "xtheirs");
        db.Table().Cancel();
        // The refresh takes in the other user's change, so the next post no longer conflicts with
        // it. The old edit has to be cancelled first and typed again.
        db.Table().Refresh();
        db.Table().Edit();
        db.Table().FieldByName("a")->SetAsString("new");
    }
    db.Table().Post();
    EXPECT_EQ(db.Value("SELECT a || b FROM t"), "newtheirs");

    // An insert leaves untouched columns to the database's defaults and shows them.
    db.Table().Append();
    db.Table().FieldByName("c")->SetAsInteger(7);
    db.Table().Post();
    // The dataset never set b, so this value must have been read back from the database after the
    // insert.
    EXPECT_EQ(db.Table().FieldByName("b")->AsString(), "dflt");
    EXPECT_TRUE(db.Table().FieldByName("a")->IsNull());
}

TEST_P(Editing, EventsComeInOrder) {
    AnyDb db(GetParam(), dir, kThree);
    std::string log;
    auto logger = [&](const char* what) {
        // The handlers run later, so each keeps its own copy of the name pointer, which refers to
        // a string literal, and shares the log by reference.
        return [&log, what](TDataSet&) {
            log += what;
            log += ' ';
        };
    };
    db.Table().BeforeOpen = logger("BeforeOpen");
    db.Table().AfterOpen = logger("AfterOpen");
    db.Table().BeforePost = logger("BeforePost");
    db.Table().AfterPost = logger("AfterPost");
    db.Table().BeforeCancel = logger("BeforeCancel");
    db.Table().AfterCancel = logger("AfterCancel");
    db.Table().BeforeDelete = logger("BeforeDelete");
    db.Table().AfterDelete = logger("AfterDelete");
    db.Table().BeforeScroll = logger("BeforeScroll");
    db.Table().AfterScroll = logger("AfterScroll");
    db.Table().BeforeClose = logger("BeforeClose");
    db.Table().AfterClose = logger("AfterClose");
    db.Table().Open();
    db.Table().Next();
    db.Table().Edit();
    db.Table().FieldByName("name")->SetAsString("x");
    db.Table().Post();
    db.Table().Edit();
    db.Table().Cancel();
    db.Table().Delete();
    db.Table().Close();
    // The only scroll pair comes from Next: opening and deleting add none. A cancel raises its
    // events even when no field was changed.
    EXPECT_EQ(log,
              "BeforeOpen AfterOpen BeforeScroll AfterScroll BeforePost AfterPost BeforeCancel AfterCancel "
              "BeforeDelete AfterDelete BeforeClose AfterClose ");
}

TEST_P(Editing, TwoConnectionsSeeEachOthersPostsAfterRefresh) {
    AnyDb first(GetParam(), dir, kThree);
    auto other = first.Database.NewConnection();
    other->Open();
    auto secondTable = TestDatabase::NewTable(*other, "t");
    TDataSet& second = *secondTable;
    first.Table().Open();
    second.Open();
    // The second table stands on record 3 before the first one changes it, so the refresh must
    // keep that position and show the new text.
    second.Last();

    first.Table().Last();
    first.Table().Edit();
    first.Table().FieldByName("name")->SetAsString("changed by first");
    first.Table().Post();
    first.Table().Append();
    first.Table().FieldByName("name")->SetAsString("added by first");
    first.Table().Post();

    // The second table still shows the record as it was read earlier; the other connection's post
    // appears only after Refresh.
    EXPECT_EQ(second.FieldByName("name")->AsString(), "three");
    second.Refresh();
    EXPECT_EQ(second.FieldByName("name")->AsString(), "changed by first");  // same record
    EXPECT_EQ(second.RecordCount(), 4);
}

TEST_P(Query, NamedParametersAndReadOnly) {
    AnyDb db(GetParam(), dir, kThree);
    auto queryPtr = TestDatabase::NewQuery(
        db.Connection(),
        "SELECT id, name, score * 2 AS doubled, count(*) OVER () AS n FROM t WHERE name <> :skip ORDER BY id");
    TDBDataSet& query = *queryPtr;
    EXPECT_THROW(query.Open(), EDatabaseError);  // :skip has no value
    TestDatabase::Param(query, "skip").SetAsString("two");
    query.Open();
    EXPECT_EQ(query.RecordCount(), 2);
    // Both columns are expressions and not table columns, yet they must get a number type that
    // fits their results.
    EXPECT_EQ(query.FieldByName("doubled")->DataType(), ftFloat);
    EXPECT_EQ(query.FieldByName("n")->DataType(), ftInteger);
    query.Last();
    EXPECT_EQ(query.FieldByName("name")->AsString(), "three");
    // The filter leaves ids 1 and 3, and the score of "three" doubled is 3.5 * 2 = 7.
    EXPECT_DOUBLE_EQ(query.FieldByName("doubled")->AsFloat(), 7.0);
    EXPECT_THROW(query.Edit(), EDatabaseError);
    EXPECT_THROW(query.Append(), EDatabaseError);
    query.Close();

    // A query must refuse a statement that returns no rows, a second statement hidden behind a
    // SELECT, and an unknown table.
    for (const char* sql : {"DELETE FROM t", "SELECT 1; DELETE FROM t", "SELECT * FROM nowhere"}) {
        queryPtr = TestDatabase::NewQuery(db.Connection(), sql);
        EXPECT_THROW(queryPtr->Open(), EDatabaseError) << sql;
        EXPECT_FALSE(queryPtr->Active());
    }
    // All three rows are still there, so neither DELETE was run before its text was refused.
    EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "3");
}

INSTANTIATE_FOR_BACKENDS(Navigation);
INSTANTIATE_FOR_BACKENDS(Editing);
INSTANTIATE_FOR_BACKENDS(Query);
