// `brevix db` with a PostgreSQL connection string in place of an SQLite file, and `db copy`
// between the two back ends, against the private server the test runner starts.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "CompressedDb.h"
#include "vcldb/PgConnection.h"

using namespace brevix;
using namespace db_test;

namespace {

using vcldb_test::TestDatabase;

// The table of CompressedTable with four rows in an SQLite file, and a schema of its own on
// the test server, dropped afterwards. The tool reaches the schema through PGOPTIONS, so the
// connection string stays as a user types it.
class PgColumnTools : public CompressedTableOn<::testing::Test> {
protected:
    Backend DbBackend() const override { return Backend::SQLite; }
    std::string Rows() const override { return "INSERT INTO t (id) VALUES (1), (2), (3), (4);"; }

    void SetUp() override {
        REQUIRE_BACKEND(Backend::Pg);
        CompressedTableOn::SetUp();
        Server = std::make_unique<TestDatabase>(Backend::Pg, dir);
        Conninfo = vcldb_test::PgServerConnInfo();
        Schema = Server->Schema();
    }

    // Runs the tool against the schema; the exit status.
    int Tool(const std::string& args, int32_t key = 0) {
        return RunTool("", key, "PGOPTIONS='-c search_path=" + Schema + "' ", args);
    }
    static int RunTool(const std::string&, int32_t key, const std::string& env, const std::string& args) {
        std::string command = env + (key != 0 ? "BREVIX_KEY=" + std::to_string(key) + " " : "BREVIX_KEY= ");
        command += std::string("'") + BREVIX_TOOL + "' " + args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Db() const { return "'" + Conninfo + "'"; }
    std::string Quoted(const std::string& path) const { return "'" + path + "'"; }

    void Write(brevix::TCBlobField* field, int id, const std::string& plain, TCodingMethod method, int32_t key = 0) {
        for (Table().First(); !Table().Eof(); Table().Next())
            if (Table().FieldByName("id")->AsInteger() == id) break;
        Brevix.SetKey(key);
        field->SetCompressionMethod(method);
        Table().Edit();
        field->SetAsString(plain);
        Table().Post();
    }

    // The tool as a process of its own, named to the server by `application` (PGAPPNAME).
    pid_t Start(const std::string& application, const std::string& args, int32_t key = 0) {
        const std::string command = "PGAPPNAME=" + application + " PGOPTIONS='-c search_path=" + Schema + "' " +
                                    (key != 0 ? "BREVIX_KEY=" + std::to_string(key) : "BREVIX_KEY=") + " '" +
                                    BREVIX_TOOL + "' " + args + " >/dev/null 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
        return pid;
    }
    // The exit status of a process Start made, waiting for it.
    static int Finish(pid_t pid) {
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Polls until the session named `application` waits for a lock (true) or the process
    // ends first (false). The bound only keeps a broken build from hanging the suite.
    bool WaitsForLock(vcl::TPgConnection& server, const std::string& application, pid_t pid, int& status) {
        for (int i = 0; i < 6000; ++i) {
            const vcl::TPgResult r = server.Exec(
                "SELECT count(*) FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid"
                " WHERE NOT l.granted AND a.application_name = $1",
                {vcl::TPgValue::Text(application)}, "test");
            if (r.Text(0, 0) != "0") return true;
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
                return false;
            }
            ::usleep(20000);
        }
        ADD_FAILURE() << application << " neither waited nor ended";
        return false;
    }

    std::unique_ptr<TestDatabase> Server;
    std::string Conninfo;
    std::string Schema;
};

}  // namespace

TEST_F(PgColumnTools, CopyToTheServerAndBackKeepsEveryValue) {
    Write(b, 1, Text(30000, 1), coLZH5);
    Write(m, 1, Text(4000, 2), coLZH, 4711);
    Write(g, 1, brevix::test::RandomBytes(3000, 3), coRLE);
    Write(b, 2, Text(15, 4), coLZH5);                // short: plain
    Write(m, 2, "", coLZH5);                         // empty
    Write(b, 3, "ZAVO\x1A" + Text(100, 5), coLZH5);  // plain value that looks coded
    RawExec(File(),
            "UPDATE t SET p = CAST('text, not a blob' AS TEXT) WHERE id = 4;"
            "UPDATE t SET p = x'00ff5c27' WHERE id = 3;");
    Table().Close();

    ASSERT_EQ(Tool("db copy " + Quoted(File()) + " " + Db() + " t"), 0);
    // The server's copy reads as the file's did.
    ASSERT_EQ(Tool("db get -f " + Db() + " t b 1 -o " + Quoted(dir.Path() + "b1")), 0);
    EXPECT_EQ(ReadFile(dir.Path() + "b1"), Text(30000, 1));
    ASSERT_EQ(Tool("db get -f " + Db() + " t m 1 -o " + Quoted(dir.Path() + "m1"), 4711), 0);
    EXPECT_EQ(ReadFile(dir.Path() + "m1"), Text(4000, 2));
    EXPECT_NE(Tool("db get -f " + Db() + " t m 1 -o " + Quoted(dir.Path() + "m1")), 0);  // locked

    const std::string back = dir.Path() + "back.db";
    ASSERT_EQ(Tool("db copy " + Db() + " " + Quoted(back) + " t"), 0);
    for (const char* column : {"id", "b", "m", "g", "p"}) {
        for (int id = 1; id <= 4; ++id) {
            SCOPED_TRACE(std::string(column) + " row " + std::to_string(id));
            const std::string select = std::string("SELECT ") + column + " FROM t WHERE id = " + std::to_string(id);
            EXPECT_EQ(RawValue(back, select), RawValue(File(), select));
        }
    }
    // The column types come back too, so compressed fields open on the copy as on the original.
    EXPECT_EQ(RawValue(back, "SELECT group_concat(type, ' ') FROM pragma_table_info('t')"),
              "INTEGER BLOB MEMO GRAPHIC BLOB");
}

TEST_F(PgColumnTools, CommandsWorkOnTheServer) {
    Write(b, 1, Text(20000, 6), coLZH);
    Write(b, 2, Text(9000, 7), coNone);
    Table().Close();
    ASSERT_EQ(Tool("db copy " + Quoted(File()) + " " + Db() + " t"), 0);

    WriteFile(dir.Path() + "in.txt", Text(50000, 8));
    ASSERT_EQ(Tool("db put -m lh5 " + Db() + " t g 3 " + Quoted(dir.Path() + "in.txt"), 99), 0);
    ASSERT_EQ(Tool("compress -f -m lh5 " + Quoted(dir.Path() + "in.txt") + " -o " + Quoted(dir.Path() + "in.bvx"), 99),
              0);
    vcl::TPgConnection server(nullptr);
    server.SetConnectionString(Server->ConnInfo());
    server.Open();
    const auto stored = [&](const std::string& column, int id) {
        const vcl::TPgResult r = server.Exec("SELECT " + column + " FROM t WHERE id = $1",
                                             {vcl::TPgValue::Text(std::to_string(id))}, "test");
        return r.Rows() == 0 ? std::string("<none>") : r.IsNull(0, 0) ? std::string("<null>") : r.Bytes(0, 0);
    };
    EXPECT_EQ(stored("g", 3), ReadFile(dir.Path() + "in.bvx"));
    EXPECT_EQ(Tool("db put " + Db() + " t g 9 " + Quoted(dir.Path() + "in.txt")), 1);  // no row 9

    const std::string b1 = stored("b", 1);
    ASSERT_EQ(Tool("db compress -q -m lzh " + Db() + " t b"), 0);
    EXPECT_EQ(stored("b", 1), b1);  // already LZH
    EXPECT_EQ(stored("b", 2), Compressed(Text(9000, 7), coLZH));
    // A value that cannot be read leaves the whole column as it was.
    server.Exec("UPDATE t SET b = $1 WHERE id = 3", {vcl::TPgValue::Raw(Compressed(Text(5000, 9), coLZH5, 5))}, "test");
    ASSERT_EQ(Tool("db expand " + Db() + " t b"), 1);
    EXPECT_EQ(stored("b", 1), b1);
    ASSERT_EQ(Tool("db expand " + Db() + " t b", 5), 0);
    EXPECT_EQ(stored("b", 1), Text(20000, 6));
    EXPECT_EQ(stored("b", 3), Text(5000, 9));
    EXPECT_EQ(Tool("db list " + Db()), 0);
    EXPECT_EQ(Tool("db get " + Quoted("host=/nonexistent dbname=x") + " t b 1"), 1);
}

// A put made while a rewrite holds a row between reading and writing it waits for the
// rewrite's transaction and then lands; it is never silently overwritten. The rewrite is
// paused by a statement trigger that, for its session only, waits on an advisory lock the
// test holds, so the order of events is fixed, not left to timing.
TEST_F(PgColumnTools, PutDuringARewriteIsNotUndone) {
    Write(b, 1, Text(20000, 11), coLZH5);
    Write(b, 2, Text(9000, 12), coLZH5);
    Table().Close();
    ASSERT_EQ(Tool("db copy " + Quoted(File()) + " " + Db() + " t"), 0);
    vcl::TPgConnection server(nullptr), holder(nullptr);
    server.SetConnectionString(Server->ConnInfo());
    server.Open();
    holder.SetConnectionString(Server->ConnInfo());
    holder.Open();
    const std::string lock = std::to_string(380000 + ::getpid() % 10000);
    server.ExecSQL(
        "CREATE FUNCTION pause_rewrite() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
        " IF current_setting('application_name') = 'rewrite' THEN PERFORM pg_advisory_xact_lock(" +
        lock + "); END IF; RETURN NULL; END $$");
    server.ExecSQL("CREATE TRIGGER pause BEFORE UPDATE ON t FOR EACH STATEMENT EXECUTE FUNCTION pause_rewrite()");
    holder.ExecSQL("SELECT pg_advisory_lock(" + lock + ")");

    const pid_t rewrite = Start("rewrite", "db compress -q -m lzh " + Db() + " t b");
    int rewriteStatus = -1, putStatus = -1;
    ASSERT_TRUE(WaitsForLock(server, "rewrite", rewrite, rewriteStatus)) << "the rewrite ended: " << rewriteStatus;
    // The rewrite has read row 1 and waits to write it.
    WriteFile(dir.Path() + "new.txt", Text(7000, 13));
    const pid_t put = Start("put", "db put " + Db() + " t b 1 " + Quoted(dir.Path() + "new.txt"));
    const bool putWaited = WaitsForLock(server, "put", put, putStatus);
    holder.ExecSQL("SELECT pg_advisory_unlock(" + lock + ")");
    EXPECT_EQ(Finish(rewrite), 0);
    if (putWaited) putStatus = Finish(put);
    EXPECT_TRUE(putWaited) << "the put did not wait for the rewrite";
    EXPECT_EQ(putStatus, 0);

    const auto stored = [&](int id) {
        return server.Exec("SELECT b FROM t WHERE id = $1", {vcl::TPgValue::Text(std::to_string(id))}, "test")
            .Bytes(0, 0);
    };
    EXPECT_EQ(stored(1), Compressed(Text(7000, 13), coLZH5));  // the put, on top of the rewrite
    EXPECT_EQ(stored(2), Compressed(Text(9000, 12), coLZH));   // the rewrite
}

// The same database under another connection string is refused as a copy's destination;
// a key of two columns is refused by name.
TEST_F(PgColumnTools, CopyOntoItselfAndCompositeKeysAreRefused) {
    Write(b, 1, Text(2000, 14), coLZH5);
    Table().Close();
    ASSERT_EQ(Tool("db copy " + Quoted(File()) + " " + Db() + " t"), 0);
    const std::string env = "PGOPTIONS='-c search_path=" + Schema + "' ";
    for (const std::string& dest : {Conninfo, Conninfo + " application_name=other"}) {
        SCOPED_TRACE(dest);
        const ToolRun run = RunToolErr("db copy " + Db() + " " + Quoted(dest) + " t", 0, env);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("is the same database as"), std::string::npos) << run.Err;
    }
    EXPECT_EQ(Server->Value("SELECT count(*) FROM t"), "4");

    Server->Exec(
        "CREATE TABLE pair (a int, b int, v bytea, PRIMARY KEY (a, b)); INSERT INTO pair VALUES (1, 1, '\\x00');");
    for (const char* command : {"db get ", "db expand "}) {
        SCOPED_TRACE(command);
        const ToolRun run =
            RunToolErr(std::string(command) + Db() + " pair v" + (command[3] == 'g' ? " 1" : ""), 0, env);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("table 'pair' has a primary key of 2 columns (a, b); ROW names a row by one column"),
                  std::string::npos)
            << run.Err;
    }
    EXPECT_EQ(RunToolErr("db list " + Db(), 0, env).Status, 0);
}
