// `brevix db` with a PostgreSQL connection string in place of an SQLite file, and `db copy`
// between the two back ends, against the private server the test runner starts.
#include <gtest/gtest.h>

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
