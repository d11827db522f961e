// `brevix db` on SQLite files whose tables are not the plain kind: rows named by what truly
// identifies them, files that are not databases, a copy onto itself, names with control
// characters, and what a rewrite reports.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "CompressedDb.h"

using namespace brevix;
using namespace db_test;

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// An SQLite file made by plain SQL, for tables the compressed fields do not make.
class DbRows : public ::testing::Test {
protected:
    void SetUp() override { RawExec(File(), "PRAGMA user_version = 1;"); }
    std::string File() const { return dir.Path() + "rows.db"; }
    std::string Path(const char* name) const { return dir.Path() + name; }
    // `brevix db COMMAND FILE ARGS`.
    ToolRun Db(const std::string& command, const std::string& args) {
        return RunToolErr("db " + command + " " + Quoted(File()) + " " + args);
    }
    std::string Value(const std::string& select) { return RawValue(File(), select); }

    TempDir dir;
};

// An SQL blob literal.
std::string BlobLiteral(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out = "x'";
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out + "'";
}

bool HasControlCharacters(const std::string& text) {
    for (const char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7F) return true;
    return false;
}

}  // namespace

// A column called rowid, a row whose such column is NULL, a WITHOUT ROWID table: each row is
// read and written as itself. A key of several columns is refused by name, not guessed.
TEST_F(DbRows, RowsAreNamedByTheirTrueIdentity) {
    RawExec(File(),
            "CREATE TABLE shadow (rowid INTEGER, v BLOB);"
            "INSERT INTO shadow (_rowid_, rowid, v) VALUES (1, 2, CAST('" +
                Text(6000, 1) + "' AS BLOB)), (2, NULL, CAST('" + Text(7000, 2) +
                "' AS BLOB));"
                "CREATE TABLE keyed (code TEXT PRIMARY KEY, v BLOB) WITHOUT ROWID;"
                "INSERT INTO keyed VALUES ('a', CAST('" +
                Text(5000, 3) + "' AS BLOB)), ('b', CAST('" + Text(5000, 4) +
                "' AS BLOB));"
                "CREATE TABLE pair (a INT, b INT, v BLOB, PRIMARY KEY (a, b)) WITHOUT ROWID;"
                "INSERT INTO pair VALUES (1, 1, x'00'), (1, 2, x'01');"
                "CREATE TABLE hidden (rowid INT, _rowid_ INT, oid INT, v BLOB);"
                "INSERT INTO hidden VALUES (1, 1, 1, x'02');");
    // Every table is listed, the WITHOUT ROWID ones too.
    const ToolRun list = Db("list", "");
    EXPECT_EQ(list.Status, 0) << list.Err;
    for (const char* table : {"shadow ", "keyed ", "pair ", "hidden "})
        EXPECT_NE(list.Out.find(std::string("\n") + table), std::string::npos) << table << list.Out;

    for (const char* table : {"shadow", "keyed"}) {
        SCOPED_TRACE(table);
        const ToolRun run = Db("compress -m lh5", std::string(table) + " v");
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Err.find(": 2 value(s) compressed, 0 already so"), std::string::npos) << run.Err;
    }
    const auto get = [&](const std::string& table, const std::string& row) {
        const ToolRun run =
            RunToolErr("db get -f " + Quoted(File()) + " " + table + " v " + row + " -o " + Quoted(Path("got")));
        return run.Status == 0 ? ReadFile(Path("got")) : "<status " + std::to_string(run.Status) + "> " + run.Err;
    };
    EXPECT_EQ(get("shadow", "1"), Text(6000, 1));
    EXPECT_EQ(get("shadow", "2"), Text(7000, 2));  // its rowid column is NULL
    EXPECT_EQ(get("keyed", "b"), Text(5000, 4));
    EXPECT_EQ(Value("SELECT rowid IS NULL FROM shadow WHERE _rowid_ = 2"), "1");  // the user's column untouched

    WriteFile(Path("in"), Text(3000, 5));
    EXPECT_EQ(Db("put", "shadow v 2 " + Quoted(Path("in"))).Status, 0);
    EXPECT_EQ(get("shadow", "2"), Text(3000, 5));
    EXPECT_EQ(get("shadow", "1"), Text(6000, 1));
    EXPECT_EQ(Db("put", "keyed v a " + Quoted(Path("in"))).Status, 0);
    EXPECT_EQ(get("keyed", "a"), Text(3000, 5));
    EXPECT_EQ(Db("put", "keyed v z " + Quoted(Path("in"))).Status, 1);  // no such row

    struct Refused {
        const char* Command;
        const char* Message;
    };
    const Refused refusals[] = {
        {"get pair v 1", "table 'pair' is a WITHOUT ROWID table whose primary key has 2 columns (a, b)"},
        {"compress pair v", "table 'pair' is a WITHOUT ROWID table whose primary key has 2 columns (a, b)"},
        {"get hidden v 1", "table 'hidden' has columns named rowid, _rowid_ and oid, which hide its row ids"},
        {"expand hidden v", "table 'hidden' has columns named rowid, _rowid_ and oid, which hide its row ids"},
    };
    for (const Refused& r : refusals) {
        SCOPED_TRACE(r.Command);
        const std::string command = r.Command;
        const size_t space = command.find(' ');
        const ToolRun run = Db(command.substr(0, space), command.substr(space + 1));
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(r.Message), std::string::npos) << run.Err;
    }

    const ToolRun help = RunToolErr("db get --help");
    EXPECT_NE(help.Out.find("WITHOUT ROWID"), std::string::npos) << help.Out;
    EXPECT_NE(help.Out.find("called rowid"), std::string::npos) << help.Out;
    const ToolRun overall = RunToolErr("--help");
    EXPECT_NE(overall.Out.find("brevix db copy SOURCE DEST TABLE"), std::string::npos) << overall.Out;
}

// A pipe is refused at once instead of being waited on; a copy onto the same file, under
// whatever name, is refused before anything is written.
TEST_F(DbRows, FilesThatAreNotAnotherDatabaseAreRefused) {
    RawExec(File(), "CREATE TABLE t (v BLOB); INSERT INTO t VALUES (x'01'), (x'02');");
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(File().c_str(), Path("link.db").c_str()), 0);
    ASSERT_EQ(::link(File().c_str(), Path("hard.db").c_str()), 0);
    struct Case {
        std::string Args;
        std::string Message;
    };
    const std::vector<Case> cases = {
        {"db list " + Quoted(Path("pipe")), "pipe: is not a regular file"},
        {"db get " + Quoted(Path("pipe")) + " t v 1", "pipe: is not a regular file"},
        {"db copy " + Quoted(File()) + " " + Quoted(Path("pipe")) + " t", "pipe: is not a regular file"},
        {"db copy " + Quoted(File()) + " " + Quoted(File()) + " t", "is the same database as"},
        {"db copy " + Quoted(File()) + " " + Quoted(Path("link.db")) + " t", "is the same database as"},
        {"db copy " + Quoted(Path("hard.db")) + " " + Quoted(File()) + " t", "is the same database as"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        // `timeout` only keeps a regression from hanging the suite; nothing is timed.
        const ToolRun run = RunToolErr(c.Args, 0, "timeout 120 ");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
    EXPECT_EQ(Value("SELECT count(*) FROM t"), "2");
    EXPECT_EQ(RunToolErr("db copy " + Quoted(File()) + " " + Quoted(Path("other.db")) + " t").Status, 0);
    EXPECT_EQ(RawValue(Path("other.db"), "SELECT count(*) FROM t"), "2");
}

// Names from the command line and from the file reach the terminal escaped, whichever
// layer puts them into the message.
TEST_F(DbRows, MessagesCarryNoControlCharacters) {
    RawExec(File(), "CREATE TABLE \"x\x1b[31m\" (v BLOB); INSERT INTO \"x\x1b[31m\" VALUES (x'01');");
    const std::string bad = Quoted("t\x1b[2J\x07");
    const std::vector<std::string> commands = {
        "db get " + Quoted(File()) + " " + bad + " v 1",
        "db get " + Quoted(File()) + " " + Quoted("x\x1b[31m") + " " + bad + " 1",
        "db get " + Quoted(File()) + " " + Quoted("x\x1b[31m") + " v " + bad,
        "db compress " + Quoted(File()) + " " + bad + " v",
        "db copy " + Quoted(File()) + " " + Quoted(Path("c.db")) + " " + bad,
        "db list " + Quoted(Path("no\x1b[1mfile")),
        "db put " + Quoted(File()) + " " + Quoted("x\x1b[31m") + " v 1 " + Quoted(Path("in\x1b[1m")),
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const ToolRun run = RunToolErr(command);
        EXPECT_NE(run.Status, 0);
        EXPECT_FALSE(run.Err.empty());
        EXPECT_FALSE(HasControlCharacters(run.Err)) << run.Err;
        EXPECT_NE(run.Err.find("\\x1b["), std::string::npos) << run.Err;
    }
    // The notice of a rewrite too.
    const ToolRun rewrite = RunToolErr("db compress " + Quoted(File()) + " " + Quoted("x\x1b[31m") + " v");
    EXPECT_EQ(rewrite.Status, 0) << rewrite.Err;
    EXPECT_FALSE(HasControlCharacters(rewrite.Err)) << rewrite.Err;
}

// Values a method cannot shrink stay plain, and the summary says so instead of counting them
// as already compressed.
TEST_F(DbRows, RewriteSummaryTellsPlainFromAlreadyDone) {
    RawExec(File(), "CREATE TABLE t (v BLOB);");
    for (int i = 0; i < 6; ++i)
        RawExec(File(), "INSERT INTO t VALUES (" + BlobLiteral(brevix::test::RandomBytes(300, i + 1)) + ");");
    struct Case {
        const char* Command;
        const char* Summary;
    };
    const Case cases[] = {
        {"compress -m rle", "t.v: 0 value(s) compressed, 0 already so, 6 left plain (rle does not shrink them)"},
        {"compress -m none", "t.v: 0 value(s) compressed, 6 already so"},
        {"expand", "t.v: 0 value(s) expanded, 6 already so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command);
        const ToolRun run = Db(c.Command, "t v");
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, std::string(c.Summary) + "\n");
    }
    RawExec(File(), "INSERT INTO t VALUES (CAST('" + Text(4000, 9) + "' AS BLOB));");
    const ToolRun lh5 = Db("compress -m lh5", "t v");
    EXPECT_EQ(lh5.Err, "t.v: 1 value(s) compressed, 0 already so, 6 left plain (lh5 does not shrink them)\n");
    const ToolRun again = Db("compress -m lh5", "t v");
    EXPECT_EQ(again.Err, "t.v: 0 value(s) compressed, 1 already so, 6 left plain (lh5 does not shrink them)\n");
}
