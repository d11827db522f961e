// What only the PostgreSQL back end has: server types, keys of any kind, a server that
// goes away, transactions on the server, parameters in its SQL.
#include <gtest/gtest.h>

#include "Backends.h"

using namespace vcl;
using namespace vcldb_test;

namespace {

class Pg : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_BACKEND(Backend::Pg); }

    // A connection of its own to the test's schema.
    std::unique_ptr<TPgConnection> Connect(TestDatabase& db) {
        auto c = std::make_unique<TPgConnection>(nullptr);
        c->SetConnectionString(db.ConnInfo());
        c->Open();
        return c;
    }
    static std::unique_ptr<TPgTable> Table(TPgConnection& c, const std::string& name) {
        auto t = std::make_unique<TPgTable>(nullptr);
        t->SetConnection(&c);
        t->SetTableName(name);
        return t;
    }
    static std::string ErrorOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return "<no error>";
    }
    // Ends the server side of the connection, as a server restart or a network fault would.
    static void Sever(TestDatabase& db, TPgConnection& c) {
        TPgQuery pid(nullptr);
        pid.SetConnection(&c);
        pid.SetSQL("SELECT pg_backend_pid() AS pid");
        pid.Open();
        db.Exec("SELECT pg_terminate_backend(" + pid.FieldByName("pid")->AsString() + ")");
    }
    TempDir dir;
};

}  // namespace

TEST_F(Pg, DeclaredTypesAndDomainsGiveFieldTypes) {
    TestDatabase db(Backend::Pg, dir);
    db.Exec(
        "CREATE TABLE t (id bigint PRIMARY KEY, s smallint, i integer, r real, d double precision, n numeric(10,2),"
        " v varchar(40), c char(5), x text, b bytea, m memo, f fmtmemo, g graphic, tb typedbinary, bl blob,"
        " yes boolean, day date);");
    auto c = Connect(db);
    auto t = Table(*c, "t");
    struct Case {
        const char* Name;
        TFieldType Type;
        int Size;
    };
    const Case cases[] = {{"id", ftInteger, 0}, {"s", ftInteger, 0},      {"i", ftInteger, 0}, {"r", ftFloat, 0},
                          {"d", ftFloat, 0},    {"n", ftFloat, 0},        {"v", ftString, 40}, {"c", ftString, 5},
                          {"x", ftString, 0},   {"b", ftBlob, 0},         {"m", ftMemo, 0},    {"f", ftFmtMemo, 0},
                          {"g", ftGraphic, 0},  {"tb", ftTypedBinary, 0}, {"bl", ftBlob, 0},   {"yes", ftString, 0},
                          {"day", ftString, 0}};
    t->FieldDefs().Update();
    ASSERT_EQ(t->FieldDefs().Count(), static_cast<int>(std::size(cases)));
    for (const Case& k : cases) {
        const int index = t->FieldDefs().IndexOf(k.Name);
        ASSERT_GE(index, 0) << k.Name;
        EXPECT_EQ(t->FieldDefs()[index].DataType(), k.Type) << k.Name;
        EXPECT_EQ(t->FieldDefs()[index].Size(), k.Size) << k.Name;
    }
    t->Open();
    EXPECT_NE(dynamic_cast<TMemoField*>(t->FindField("m")), nullptr);
    EXPECT_NE(dynamic_cast<TGraphicField*>(t->FindField("g")), nullptr);

    // Values of every kind go in and come back as they were.
    t->Append();
    t->FieldByName("id")->SetAsInteger(INT64_MAX);
    t->FieldByName("d")->SetAsFloat(0.1);
    t->FieldByName("n")->SetAsString("12.25");
    t->FieldByName("m")->SetAsString("memo\r\n");
    t->FieldByName("g")->SetAsString(std::string("\0\x01\xFF", 3));
    t->FieldByName("yes")->SetAsString("true");
    t->FieldByName("day")->SetAsString("2024-02-29");
    t->Post();
    t->Close();
    t->Open();
    EXPECT_EQ(t->FieldByName("id")->AsInteger(), INT64_MAX);
    EXPECT_EQ(t->FieldByName("d")->AsFloat(), 0.1);
    EXPECT_EQ(t->FieldByName("n")->AsFloat(), 12.25);
    EXPECT_EQ(t->FieldByName("m")->AsString(), "memo\r\n");
    EXPECT_EQ(t->FieldByName("g")->AsString(), std::string("\0\x01\xFF", 3));
    EXPECT_EQ(t->FieldByName("yes")->AsString(), "t");
    EXPECT_EQ(t->FieldByName("day")->AsString(), "2024-02-29");

    // A query over a table keeps its columns' declared types.
    TPgQuery q(nullptr);
    q.SetConnection(c.get());
    q.SetSQL("SELECT m, g, b, i + 1 AS expr FROM t");
    q.Open();
    EXPECT_EQ(q.FieldByName("m")->DataType(), ftMemo);
    EXPECT_EQ(q.FieldByName("g")->DataType(), ftGraphic);
    EXPECT_EQ(q.FieldByName("b")->DataType(), ftBlob);
    EXPECT_EQ(q.FieldByName("expr")->DataType(), ftInteger);
    EXPECT_EQ(q.FieldByName("g")->AsString(), std::string("\0\x01\xFF", 3));
}

TEST_F(Pg, RecordsAreFoundByKeysOfAnyKindAndTablesWithoutOneAreReadOnly) {
    TestDatabase db(Backend::Pg, dir);
    db.Exec(
        "CREATE TABLE pair (region text, num integer, note text, PRIMARY KEY (num, region));"
        "INSERT INTO pair VALUES ('north', 1, 'a'), ('south', 1, 'b'), ('north', 10, 'c'), ('north', 2, 'd');"
        "CREATE TABLE loose (a text); INSERT INTO loose VALUES ('x');"
        "CREATE VIEW seen AS SELECT * FROM pair;");
    auto c = Connect(db);
    auto pair = Table(*c, "pair");
    pair->Open();
    // In key order, numbers as numbers.
    std::string order;
    for (pair->First(); !pair->Eof(); pair->Next()) order += pair->FieldByName("note")->AsString();
    EXPECT_EQ(order, "abdc");

    // Editing the key itself: the record is found by its new key afterwards.
    pair->First();
    pair->Edit();
    pair->FieldByName("region")->SetAsString("east");
    pair->Post();
    pair->Edit();
    pair->FieldByName("note")->SetAsString("a2");
    pair->Post();
    EXPECT_EQ(db.Value("SELECT note FROM pair WHERE region = 'east' AND num = 1"), "a2");
    pair->Refresh();
    EXPECT_EQ(pair->FieldByName("note")->AsString(), "a2");  // same record after reading again
    pair->Delete();
    EXPECT_EQ(db.Value("SELECT count(*) FROM pair"), "3");

    for (const char* name : {"loose", "seen"}) {
        auto t = Table(*c, name);
        t->Open();
        EXPECT_FALSE(t->CanModify()) << name;
        EXPECT_THROW(t->Edit(), EDatabaseError) << name;
        EXPECT_FALSE(t->FieldByName(t->Fields()[0]->FieldName())->AsString().empty()) << name;
    }
}

TEST_F(Pg, PostsOverAnotherUsersChangeOrDeletionAreRefusedAndKept) {
    TestDatabase db(Backend::Pg, dir);
    db.Exec("CREATE TABLE t (id integer PRIMARY KEY, body memo); INSERT INTO t VALUES (1, 'v1'), (2, 'w1');");
    auto c = Connect(db);
    auto t = Table(*c, "t");
    t->SetCacheBlobs(false);
    t->Open();
    t->Edit();
    t->FieldByName("body")->SetAsString("mine");
    db.Exec("UPDATE t SET body = 'theirs' WHERE id = 1");
    EXPECT_NE(ErrorOf([&] { t->Post(); }).find("changed by another user"), std::string::npos);
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName("body")->AsString(), "mine");
    EXPECT_EQ(db.Value("SELECT body FROM t WHERE id = 1"), "theirs");
    t->Cancel();
    t->Refresh();
    EXPECT_EQ(t->FieldByName("body")->AsString(), "theirs");

    t->Next();
    t->Edit();
    t->FieldByName("body")->SetAsString("mine");
    db.Exec("DELETE FROM t WHERE id = 2");
    EXPECT_NE(ErrorOf([&] { t->Post(); }).find("deleted by another user"), std::string::npos);
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName("body")->AsString(), "mine");
    t->Cancel();
}

TEST_F(Pg, BlobsReadLaterComeFromTheRowAsItWasRead) {
    TestDatabase db(Backend::Pg, dir);
    db.Exec("CREATE TABLE t (id integer PRIMARY KEY, body memo, data bytea); INSERT INTO t VALUES (1, 'm1', 'd1');");
    auto c = Connect(db);
    auto t = Table(*c, "t");
    t->Open();
    EXPECT_EQ(t->FieldByName("body")->AsString(), "m1");
    // Another user changes the record between the reads of its two blobs: the second is
    // refused rather than shown beside the first.
    db.Exec("UPDATE t SET body = 'm2', data = 'd2'");
    EXPECT_NE(ErrorOf([&] { (void)t->FieldByName("data")->AsString(); }).find("changed by another user"),
              std::string::npos);
    EXPECT_EQ(t->FieldByName("body")->AsString(), "m1");  // kept with the record
    t->Refresh();
    EXPECT_EQ(t->FieldByName("data")->AsString(), "d2");
    // The record's own posts do not count as another user's.
    t->Edit();
    t->FieldByName("body")->SetAsString("m3");
    t->Post();
    t->SetCacheBlobs(false);
    EXPECT_EQ(t->FieldByName("data")->AsString(), "d2");
    db.Exec("DELETE FROM t");
    EXPECT_NE(ErrorOf([&] { (void)t->FieldByName("data")->AsString(); }).find("deleted by another user"),
              std::string::npos);
}

TEST_F(Pg, UnreachableServerAndDroppedConnectionsAreClearErrorsThatLoseNothing) {
    TPgConnection nowhere(nullptr);
    nowhere.SetConnectionString("host=" + dir.Path() + "no-server port=1 dbname=x connect_timeout=5");
    EXPECT_NE(ErrorOf([&] { nowhere.Open(); }).find("Cannot connect to the database server"), std::string::npos);
    EXPECT_FALSE(nowhere.Connected());
    TPgTable orphan(nullptr);
    orphan.SetConnection(&nowhere);
    orphan.SetTableName("t");
    EXPECT_THROW(orphan.Open(), EDatabaseError);
    EXPECT_FALSE(orphan.Active());

    TestDatabase db(Backend::Pg, dir);
    db.Exec("CREATE TABLE t (id integer PRIMARY KEY, body memo); INSERT INTO t VALUES (1, 'stored');");
    auto c = Connect(db);
    auto t = Table(*c, "t");
    t->Open();

    // Dropped while a record is edited: the post fails, the edit stays, and the next
    // attempt (on a connection made again) stores it.
    t->Edit();
    t->FieldByName("body")->SetAsString("typed while the server restarted");
    Sever(db, *c);
    EXPECT_NE(ErrorOf([&] { t->Post(); }).find("connection to the database server was lost"), std::string::npos);
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName("body")->AsString(), "typed while the server restarted");
    t->Post();
    EXPECT_EQ(db.Value("SELECT body FROM t"), "typed while the server restarted");

    // Dropped inside a transaction: its work is gone, and the error says so.
    c->StartTransaction();
    t->Edit();
    t->FieldByName("body")->SetAsString("in a transaction");
    t->Post();
    t->Append();
    t->FieldByName("id")->SetAsInteger(2);
    Sever(db, *c);
    EXPECT_NE(ErrorOf([&] { t->Post(); }).find("the open transaction was rolled back"), std::string::npos);
    EXPECT_FALSE(c->InTransaction());
    EXPECT_THROW(c->Commit(), EDatabaseError);
    EXPECT_EQ(db.Value("SELECT body FROM t"), "typed while the server restarted");
    EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "1");
    t->Post();  // not lost: posted once the connection is back
    EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "2");

    // A blob read when first asked for meets the dropped connection as a statement does,
    // and the next read, on a connection made again, gets it.
    t->Refresh();
    t->First();
    Sever(db, *c);
    EXPECT_NE(
        ErrorOf([&] { (void)t->FieldByName("body")->AsString(); }).find("connection to the database server was lost"),
        std::string::npos);
    EXPECT_EQ(t->FieldByName("body")->AsString(), "typed while the server restarted");
}

TEST_F(Pg, FailedStatementsLeaveTheTransactionUsable) {
    TestDatabase db(Backend::Pg, dir);
    db.Exec("CREATE TABLE t (id integer PRIMARY KEY, n integer CHECK (n < 10));");
    auto c = Connect(db);
    auto t = Table(*c, "t");
    t->Open();
    c->StartTransaction();
    EXPECT_THROW(c->StartTransaction(), EDatabaseError);
    t->Append();
    t->FieldByName("id")->SetAsInteger(1);
    t->FieldByName("n")->SetAsInteger(1);
    t->Post();
    t->Append();
    t->FieldByName("id")->SetAsInteger(2);
    t->FieldByName("n")->SetAsInteger(50);
    EXPECT_THROW(t->Post(), EDatabaseError);
    t->FieldByName("n")->SetAsInteger(2);
    t->Post();
    // A query that would write is refused without ending the transaction either.
    TPgQuery q(nullptr);
    q.SetConnection(c.get());
    q.SetSQL("DELETE FROM t RETURNING id");
    EXPECT_NE(ErrorOf([&] { q.Open(); }).find("read-only transaction"), std::string::npos);
    EXPECT_TRUE(c->InTransaction());
    EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "0");  // not visible outside yet
    c->Commit();
    EXPECT_EQ(db.Value("SELECT string_agg(n::text, ',' ORDER BY id) FROM t"), "1,2");

    // Rolled back, nothing stays; a transaction a failed statement of the application's
    // own spoiled is not reported as committed.
    c->StartTransaction();
    t->Append();
    t->FieldByName("id")->SetAsInteger(3);
    t->Post();
    t->First();
    t->Edit();
    t->FieldByName("n")->SetAsInteger(7);
    t->Post();
    c->Rollback();
    EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "2");
    // The rolled-back change is nobody else's: the record takes a new edit.
    t->Edit();
    t->FieldByName("n")->SetAsInteger(8);
    t->Post();
    EXPECT_EQ(db.Value("SELECT string_agg(n::text, ',' ORDER BY id) FROM t"), "8,2");
    c->StartTransaction();
    c->ExecSQL("INSERT INTO t VALUES (4, 4)");
    EXPECT_THROW(c->ExecSQL("INSERT INTO t VALUES (5, 50)"), EDatabaseError);
    EXPECT_NE(ErrorOf([&] { c->Commit(); }).find("rolled back"), std::string::npos);
    EXPECT_EQ(db.Value("SELECT count(*) FROM t"), "2");
}

TEST_F(Pg, TextIsConvertedToTheCodePageAndMemoBytesAreKept) {
    TestDatabase db(Backend::Pg, dir);
    // The server holds UTF-8 text; memo bytes are the application's, here code page 1252.
    db.Exec(
        "CREATE TABLE t (id integer PRIMARY KEY, s text, m memo);"
        "INSERT INTO t VALUES (1, 'caf\u00e9', '\\x6c696e65310a80'::bytea);");
    auto c = Connect(db);
    auto t = Table(*c, "t");
    t->Open();
    EXPECT_EQ(t->FieldByName("s")->AsString(), "caf\xC3\xA9");
    EXPECT_EQ(t->FieldByName("m")->AsString(), "line1\n\xE2\x82\xAC");
    t->Edit();
    t->FieldByName("s")->SetAsString("\xE2\x82\xAC 5");
    t->FieldByName("m")->SetAsString("\xE2\x82\xAC");
    t->Post();
    EXPECT_EQ(db.Value("SELECT s FROM t"), "\xE2\x82\xAC 5");
    EXPECT_EQ(db.Value("SELECT m FROM t"), "\x80");
    t->Close();
    c->SetCodePage(65001);  // the server now sends UTF-8 as it is
    t->Open();
    EXPECT_EQ(t->FieldByName("s")->AsString(), "\xE2\x82\xAC 5");
    EXPECT_EQ(t->FieldByName("m")->AsString(), "\x80");  // bytes the code page cannot read as UTF-8
}

TEST(PgParameters, NamesBecomeNumbersOutsideQuotesAndComments) {
    struct Case {
        const char* Sql;
        const char* Expected;
        const char* Names;
    };
    const Case cases[] = {
        {"SELECT * FROM t WHERE a = :a AND b = :b OR a = :a", "SELECT * FROM t WHERE a = $1 AND b = $2 OR a = $1",
         "a,b,"},
        {"SELECT x::text, ':no' , \"col:no\" FROM t WHERE y = :y_1",
         "SELECT x::text, ':no' , \"col:no\" FROM t WHERE y = $1", "y_1,"},
        {"SELECT 'it''s :no', E'\\' :no' FROM t -- :no\nWHERE z = :z",
         "SELECT 'it''s :no', E'\\' :no' FROM t -- :no\nWHERE z = $1", "z,"},
        {"SELECT /* :no /* :no */ :no */ $tag$ :no $tag$, $$ :no $$, :v",
         "SELECT /* :no /* :no */ :no */ $tag$ :no $tag$, $$ :no $$, $1", "v,"},
        {"SELECT a[1:2] FROM t", "SELECT a[1:2] FROM t", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        EXPECT_EQ(NumberPgParameters(c.Sql, names), c.Expected) << c.Sql;
        std::string joined;
        for (const std::string& n : names) joined += n + ",";
        EXPECT_EQ(joined, c.Names) << c.Sql;
    }
    std::vector<std::string> names;
    EXPECT_THROW(NumberPgParameters("SELECT $1", names), EDatabaseError);
}

TEST(PgConnectionString, APasswordIsUsedButNotStored) {
    TPgConnection c(nullptr);
    c.SetConnectionString("host=/tmp dbname=app user=clerk password=s3cret");
    EXPECT_EQ(c.ConnectionString(), "host=/tmp dbname=app user=clerk password=s3cret");
    const std::string stored = c.StoredConnectionString();
    EXPECT_EQ(stored.find("s3cret"), std::string::npos) << stored;
    EXPECT_NE(stored.find("dbname='app'"), std::string::npos) << stored;
    c.SetConnectionString("postgresql://clerk:s3cret@localhost/app");
    EXPECT_EQ(c.StoredConnectionString().find("s3cret"), std::string::npos);
    c.SetConnectionString("host=/tmp dbname=app");
    EXPECT_EQ(c.StoredConnectionString(), "host=/tmp dbname=app");  // nothing to hide: kept as written
}

TEST(PgServerStop, AStoppedServerIsAClearErrorAndNothingIsHalfWritten) {
    PrivatePgServer server;  // this test stops it: a server of its own
    if (server.ConnInfo().empty()) {
        if (InCI()) FAIL() << "PostgreSQL test server unavailable: " << server.Reason();
        GTEST_SKIP() << "PostgreSQL test server unavailable (" << server.Reason() << ")";
    }
    TPgConnection c(nullptr);
    c.SetConnectionString(server.ConnInfo());
    c.Open();
    c.ExecSQL(
        "CREATE DOMAIN memo AS bytea; CREATE TABLE t (id integer PRIMARY KEY, body memo);"
        "INSERT INTO t VALUES (1, 'first');");
    TPgTable t(nullptr);
    t.SetConnection(&c);
    t.SetTableName("t");
    t.Open();
    const auto message = [](const std::function<void()>& action) {
        try {
            action();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return std::string("<no error>");
    };

    // Work of a transaction the stop cut short is gone entirely.
    c.StartTransaction();
    t.Edit();
    t.FieldByName("body")->SetAsString("changed in the transaction");
    t.Post();
    t.Append();
    t.FieldByName("id")->SetAsInteger(2);
    t.Post();
    server.Pause();
    EXPECT_NE(message([&] { c.Commit(); }).find("connection to the database server was lost"), std::string::npos);
    EXPECT_FALSE(c.InTransaction());

    // While it is down, posts fail clearly and keep the edit.
    t.First();
    t.Edit();
    const std::string value(1 << 20, 'v');
    t.FieldByName("body")->SetAsString(value);
    EXPECT_NE(message([&] { t.Post(); }).find("Cannot reach the database server"), std::string::npos);
    EXPECT_EQ(t.State(), dsEdit);
    server.Resume();
    TPgQuery q(nullptr);
    q.SetConnection(&c);
    q.SetSQL("SELECT count(*) OVER () AS n, body FROM t");
    q.Open();
    EXPECT_EQ(q.FieldByName("n")->AsInteger(), 1);
    EXPECT_EQ(q.FieldByName("body")->AsString(), "first");
    q.Close();

    // Back again: the kept edit is posted whole. The record's change in the lost
    // transaction never stayed, so it is no other user's change either.
    t.Post();
    q.Open();
    EXPECT_EQ(q.FieldByName("body")->AsString(), value);
}
