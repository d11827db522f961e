// Refused posts lose nothing, damaged files fail cleanly, hostile text stays data.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Backends.h"

using namespace vcl;
using namespace vcldb_test;

namespace {

// Provokes refused posts, damaged files, hostile names and oversized values, and checks that the
// caller gets an EDatabaseError with a useful message while unsaved edits and stored rows survive.
// ExpectMessageHas carries much of this: it runs an action, fails the test if nothing is thrown,
// and otherwise looks for a fragment in the message; another exception type passes through it to
// the test runner. The TEST_P suites take their backend from GetParam() and use AnyDb, while the
// plain TEST cases use SQLite files that can be locked or corrupted from outside.
void ExpectMessageHas(const std::function<void()>& action, const std::string& part) {
    try {
        action();
        ADD_FAILURE() << "no EDatabaseError; expected one mentioning " << part;
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find(part), std::string::npos) << e.Message();
    }
}

}  // namespace

using FailedPost = BackendTest;
using HostileText = BackendTest;

TEST_P(FailedPost, ConstraintKeepsTheRecordInItsStateUntilFixed) {
    // One table can refuse a record in three ways: a duplicate code, a null code, or n of 10 and
    // above.
    AnyDb db(GetParam(), dir,
             "CREATE TABLE t (id {key}, code TEXT UNIQUE NOT NULL, memo MEMO, n INTEGER CHECK (n < 10));"
             "INSERT INTO t (code, memo, n) VALUES ('taken', NULL, 1);");
    // Each database words its refusals its own way.
    const bool pg = IsPg();
    db.Table().Open();
    TField* code = db.Table().FieldByName("code");
    TField* memo = db.Table().FieldByName("memo");
    TField* n = db.Table().FieldByName("n");
    db.Table().Append();
    code->SetAsString("taken");
    memo->SetAsString("a long note the user typed");
    // The value 5 passes the check on n, so only the duplicate code can cause this refusal.
    n->SetAsInteger(5);
    ExpectMessageHas([&] { db.Table().Post(); }, pg ? "violates unique constraint" : "UNIQUE constraint failed");
    // The refused post must leave the insert pending, because the next two posts go on with this
    // same record.
    EXPECT_EQ(db.Table().State(), dsInsert);
    EXPECT_EQ(memo->AsString(), "a long note the user typed");
    // Now the code is unique and n breaks n < 10, so again exactly one constraint is at fault.
    n->SetAsInteger(50);
    code->SetAsString("free");
    ExpectMessageHas([&] { db.Table().Post(); }, pg ? "violates check constraint" : "CHECK constraint failed");
    // The memo is not set again: finding it in the database below proves that it outlived two
    // refused posts.
    n->SetAsInteger(6);
    db.Table().Post();
    EXPECT_EQ(db.Value("SELECT memo FROM t WHERE code = 'free'"), "a long note the user typed");

    db.Table().Edit();
    code->Clear();
    ExpectMessageHas([&] { db.Table().Post(); }, pg ? "violates not-null constraint" : "NOT NULL constraint failed");
    EXPECT_EQ(db.Table().State(), dsEdit);
    db.Table().Cancel();
    // Cancel brings back the stored code in place of the cleared one.
    EXPECT_EQ(code->AsString(), "free");
}

TEST(FailedPost, BusyAndReadOnlyDatabasesLoseNothing) {
    TempDir dir;
    Db db(dir, "CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('old');");
    // A short busy timeout makes the post against the locked file fail quickly instead of waiting
    // for the lock.
    db.Connection.SetBusyTimeout(20);
    db.Table.Open();
    db.Table.Edit();
    db.Table.FieldByName("a")->SetAsString("mine");

    // Another connection holds the write lock.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.Path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes SQLite's write lock at once, without writing anything, so the post
    // below finds the database locked.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ExpectMessageHas([&] { db.Table.Post(); }, "database is locked");
    EXPECT_EQ(db.Table.State(), dsEdit);
    EXPECT_EQ(db.Table.FieldByName("a")->AsString(), "mine");
    // The lock must go before the next step, or the post would fail as locked and not as
    // read-only.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The database refuses writes (as a read-only file does).
    db.Connection.ExecSQL("PRAGMA query_only = ON");
    ExpectMessageHas([&] { db.Table.Post(); }, "readonly database");
    EXPECT_EQ(db.Table.FieldByName("a")->AsString(), "mine");
    db.Connection.ExecSQL("PRAGMA query_only = OFF");
    // This is the third attempt at the same edit; the value typed before both refusals is what
    // reaches the file.
    db.Table.Post();
    EXPECT_EQ(RawValue(db.Path, "SELECT a FROM t"), "mine");

    // A record deleted by someone else meanwhile is not silently lost either.
    db.Table.Edit();
    db.Table.FieldByName("a")->SetAsString("again");
    // The row disappears between Edit and Post, so the update has no row left to change and must
    // report that.
    RawExec(db.Path, "DELETE FROM t");
    ExpectMessageHas([&] { db.Table.Post(); }, "deleted by another user");
    EXPECT_EQ(db.Table.State(), dsEdit);

    // A connection opened read-only makes the dataset read-only.
    TSQLiteConnection reader(nullptr);
    reader.SetDatabaseName(db.Path);
    reader.SetReadOnly(true);
    reader.Open();
    TSQLiteTable table(nullptr);
    table.SetConnection(&reader);
    table.SetTableName("t");
    table.Open();
    EXPECT_FALSE(table.CanModify());
    EXPECT_THROW(table.Append(), EDatabaseError);
}

TEST(DamagedFile, FailsOpenWithADatabaseError) {
    TempDir dir;
    const std::string good = (dir.Path() + "good.db");
    // 200 rows with 600-byte blobs hold at least 120000 bytes, so the file spans many pages and
    // can be damaged beyond its first one.
    RawExec(good,
            "CREATE TABLE t (a TEXT, b BLOB);"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
            " INSERT INTO t SELECT 'row', randomblob(600) FROM n;");
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(bytes.size(), 8192u);
    struct Case {
        const char* Name;
        std::string Bytes;
    };
    std::string pagesZeroed = bytes;
    // The first 4096 bytes, with the file header, stay intact, so this damage may show only when
    // later pages are read.
    std::fill(pagesZeroed.begin() + 4096, pagesZeroed.end(), '\x5A');
    std::string headerBroken = bytes;
    // Bytes 16 and 17 of a SQLite header store the page size, high byte first: 0x0103 is 259,
    // which is not a power of two and so not valid.
    headerBroken[16] = '\x01';  // page size 256 + garbage
    headerBroken[17] = '\x03';
    const Case cases[] = {
        {"not a database", std::string(5000, 'x')},
        {"text file", "hello, I am not SQLite\n"},
        {"pages overwritten", pagesZeroed},
        {"cut in half", bytes.substr(0, bytes.size() / 2)},
        {"bad header", headerBroken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = dir.Path() + c.Name + ".db";
        std::ofstream(path, std::ios::binary) << c.Bytes;
        TSQLiteConnection connection(nullptr);
        connection.SetDatabaseName(path);
        connection.SetWALMode(false);
        TSQLiteTable table(nullptr);
        table.SetConnection(&connection);
        table.SetTableName("t");
        // Damage may surface when connecting, when opening the table or while reading rows, so all
        // three share one try block; the failure is recorded only if every row could be read.
        try {
            connection.Open();
            table.Open();
            // Whatever opened must read without crashing or raise a database error.
            for (table.First(); !table.Eof(); table.Next())
                for (int i = 0; i < table.Fields().Count(); ++i) (void)table.Fields()[i]->AsString();
            ADD_FAILURE() << "damage went unnoticed";
        } catch (const EDatabaseError& e) {
            EXPECT_FALSE(e.Message().empty());
        }
    }
    // The message names the file and says what is wrong with it.
    TSQLiteConnection connection(nullptr);
    // The loop's first case wrote this file, so the loop has to run before this check.
    connection.SetDatabaseName((dir.Path() + "not a database.db"));
    ExpectMessageHas([&] { connection.Open(); }, "not a database.db': file is not a database");
    EXPECT_FALSE(connection.Connected());
}

TEST_P(HostileText, QuotesNulsAndLongValuesStayData) {
    // If the quotes in this name were not doubled when SQL is built, the rest of the name could
    // run as a statement and drop x.
    const std::string table = "we\"ird 'table\"; DROP TABLE x; --";
    const std::string column = "col\"umn";
    AnyDb db(GetParam(), dir,
             "CREATE TABLE x (keep INTEGER);"
             "CREATE TABLE \"we\"\"ird 'table\"\"; DROP TABLE x; --\" (id {key}, \"col\"\"umn\" TEXT, b BLOB);",
             table);
    db.Connection().SetCodePage(65001);
    db.Table().Open();
    TField* text = db.Table().FieldByName(column);
    TField* blob = db.Table().FieldByName("b");
    // The explicit length of 10 (3 + 1 + 6) keeps the NUL and the text after it; without it the
    // string would end after "nul".
    const std::string nul("nul\0inside", 10);
    std::vector<std::string> values = {"it's", "\"quoted\"", "'); DROP TABLE x; --", nul, std::string(1 << 20, 'L')};
    for (const std::string& v : values) {
        db.Table().Append();
        text->SetAsString(v);
        // The blob also gets a NUL and the byte 0xFF, which is never valid in UTF-8, to show that
        // blob bytes are not treated as text.
        blob->SetAsString(v + std::string("\0\xFF", 2));
        if (IsPg() && v == nul) {
            // A PostgreSQL text column cannot hold a NUL: refused whole, never cut short.
            ExpectMessageHas([&] { db.Table().Post(); }, "NUL character");
            // Dropping the refused insert keeps it out of the record count checked below.
            db.Table().Cancel();
            continue;
        }
        db.Table().Post();
    }
    if (IsPg()) values.erase(std::find(values.begin(), values.end(), nul));
    db.Table().Close();
    db.Table().Open();  // new default fields
    // Closing dropped the default fields, so the pointers fetched earlier must not be used again.
    text = db.Table().FieldByName(column);
    blob = db.Table().FieldByName("b");
    // The loop below moves one record per value, so a wrong count has to stop the test here.
    ASSERT_EQ(db.Table().RecordCount(), static_cast<int>(values.size()));
    for (const std::string& v : values) {
        EXPECT_EQ(text->AsString(), v);
        EXPECT_EQ(blob->AsString(), v + std::string("\0\xFF", 2));
        db.Table().Next();
    }
    EXPECT_EQ(db.Value("SELECT count(*) FROM x"), "0");  // still there

    // A query finds a hostile value through a parameter.
    auto query = TestDatabase::NewQuery(
        db.Connection(),
        "SELECT count(*) AS n FROM \"we\"\"ird 'table\"\"; DROP TABLE x; --\" WHERE \"col\"\"umn\" = :v");
    // The value travels as a parameter, not as SQL text, and matches just the one row that stores
    // it.
    TestDatabase::Param(*query, "v").SetAsString("'); DROP TABLE x; --");
    query->Open();
    EXPECT_EQ(query->FieldByName("n")->AsInteger(), 1);

    // Names that cannot be quoted safely are refused.
    db.Table().Close();
    // The length 3 keeps the NUL inside the name; cut at the NUL, it would become the different
    // name "t".
    TestDatabase::SetTableName(db.Table(), std::string("t\0x", 3));
    EXPECT_THROW(db.Table().Open(), EDatabaseError);
    TestDatabase::SetTableName(db.Table(), "no such table");
    ExpectMessageHas([&] { db.Table().Open(); }, IsPg() ? "\"no such table\" does not exist" : "no such table");
}

// A TEST_P suite runs nothing until it is instantiated with parameters.
INSTANTIATE_FOR_BACKENDS(FailedPost);
INSTANTIATE_FOR_BACKENDS(HostileText);

TEST(DamagedFile, ValuesLargerThanTheConnectionAllowsAreRefusedNotRead) {
    TempDir dir;
    Db db(
        dir,
        "CREATE TABLE t (id INTEGER PRIMARY KEY, s TEXT, b BLOB);"
        "INSERT INTO t VALUES (1, 'small', x'00'), (2, 'small', zeroblob(3 << 20)), (3, printf('%.*c', 3 << 20, 'x'), NULL);");
    db.Connection.Close();
    EXPECT_EQ(db.Connection.MaxValueSize(), int64_t{256} << 20);
    // The limit of 1048576 bytes is set while the connection is closed, since changing it on an
    // open connection throws.
    db.Connection.SetMaxValueSize(1 << 20);
    db.Connection.Open();
    EXPECT_THROW(db.Connection.SetMaxValueSize(0), EDatabaseError);
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached);
        db.Table.SetCacheBlobs(cached);
        // The long text is read with the records.
        ExpectMessageHas([&] { db.Table.Open(); }, "too big");
        EXPECT_FALSE(db.Table.Active());
    }
    // With the long text gone, only the blob in row 2 exceeds the limit: the table opens in both
    // cache modes, and the error comes when that blob is read.
    RawExec(db.Path, "DELETE FROM t WHERE id = 3");
    for (const bool cached : {true, false}) {
        SCOPED_TRACE(cached);
        db.Table.SetCacheBlobs(cached);
        db.Table.Open();
        TField* b = db.Table.FieldByName("b");
        EXPECT_EQ(b->AsString(), std::string(1, '\0'));
        db.Table.Next();
        ExpectMessageHas([&] { (void)b->AsString(); }, "too big");
        db.Table.Close();
    }
    // Without the limit the same values read whole.
    db.Connection.Close();
    db.Connection.SetMaxValueSize(0);
    // Nothing reopens the connection explicitly here; opening the table does it.
    db.Table.Open();
    db.Table.Last();
    EXPECT_EQ(db.Table.FieldByName("b")->AsString().size(), size_t{3} << 20);
}
