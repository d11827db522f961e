// The brevix extension in the private test server: results against the component's own,
// errors and their SQLSTATEs, the key setting, cancellation and parallel plans.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"
#include "support/Samples.h"
#include "support/TempDir.h"
#include "values/StoredValue.h"

using namespace brevix;
using brevix::test::Prose;

namespace {

using Value = std::optional<std::string>;  // nullopt: SQL NULL

// Holds one result as Session::Read leaves it. An error fills State and Error and leaves Row
// empty; a success that gave no rows also has an empty Row, while a NULL column is an element
// without a value. Look at State before reading Row[0].
struct Reply {
    std::string State;  // SQLSTATE; empty on success
    std::string Error;  // everything a client is told about an error
    std::vector<Value> Row;
};

// Decides what a missing test server means in SetUp: a failure when CI is exactly "true", a skip
// otherwise.
bool InCI() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

// Gives an empty string when the file cannot be opened or its first line is empty, and
// PrepareDatabase reads that as "no server". The line break is dropped, so more connection
// parameters can be appended to the result.
std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// One connection. Parameters go and results come in binary form: bytea as its bytes,
// text as its characters.
class Session {
public:
    // PQconnectdb hands back a connection object even when connecting fails, so Connected must be
    // asked before the session is used, and Why then gives the reason. PQfinish is due in both
    // cases.
    explicit Session(const std::string& conninfo) : FConn(PQconnectdb(conninfo.c_str())) {}
    ~Session() { PQfinish(FConn); }
    // The session owns its connection; a copy would call PQfinish on the same one twice.
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool Connected() const { return PQstatus(FConn) == CONNECTION_OK; }
    std::string Why() const { return PQerrorMessage(FConn); }
    PGconn* Conn() const { return FConn; }

    // A NULL parameter becomes a null pointer, which libpq sends as SQL NULL: {"ab", nullopt}
    // gives lengths 2 and 0 and format 1 for both. The pointers lead into params, which outlives
    // the call. Only one statement fits in sql; Script takes several.
    Reply Run(const std::string& sql, const std::vector<Value>& params = {}) {
        std::vector<const char*> data;
        std::vector<int> lengths, formats;
        for (const Value& p : params) {
            data.push_back(p ? p->data() : nullptr);
            lengths.push_back(p ? static_cast<int>(p->size()) : 0);
            formats.push_back(1);
        }
        // No parameter types are passed, so the server takes them from the casts in the SQL. That
        // is why numbers are written $1::text::integer: the characters "42" are right for text,
        // while a binary integer would have to be four bytes in network order.
        PGresult* result = PQexecParams(FConn, sql.c_str(), static_cast<int>(params.size()), nullptr, data.data(),
                                        lengths.data(), formats.data(), 1);
        Reply reply = Read(result);
        PQclear(result);
        return reply;
    }

    // The session's key, set as the documentation says: a bound parameter of set_config.
    void SetKey(int32_t key) {
        // Key 0 stands for "no key" and is sent as empty text, not as "0". The last argument,
        // false, makes the setting last for the session rather than for the statement's own
        // transaction.
        const Reply r =
            Run("SELECT set_config('brevix.key', $1::text, false)", {key == 0 ? std::string() : std::to_string(key)});
        // A failed ASSERT leaves only this method. The test is marked as failed, but its body goes
        // on with the key it had before.
        ASSERT_EQ(r.State, "") << r.Error;
    }

    void Set(const std::string& name, const std::string& value) {
        const Reply r = Run("SELECT set_config($1::text, $2::text, false)", {name, value});
        ASSERT_EQ(r.State, "") << r.Error;
    }

    // Several statements in one text, without parameters.
    Reply Script(const std::string& sql) {
        // PQexec runs the statements as one transaction unless the text says otherwise, stops at
        // the first error and returns the last result, so State tells of a failure in any of them.
        // Values would come back as text here, not in binary form.
        PGresult* result = PQexec(FConn, sql.c_str());
        Reply reply = Read(result);
        PQclear(result);
        return reply;
    }

    // Copies what it needs and leaves the result to the caller, who must still PQclear it. It is
    // public and static because the cancel test fetches its results with PQgetResult instead of
    // Run.
    static Reply Read(PGresult* result) {
        Reply reply;
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            // A failure noticed by libpq itself, such as a lost connection, carries no SQLSTATE.
            // The question marks keep State from being empty, which would read as success.
            const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
            reply.State = state != nullptr ? state : "?????";
            // The verbose form adds detail, hint and context to the message, so the search for a
            // leaked key covers these too. The string is allocated by libpq and has to go back
            // through PQfreemem.
            char* verbose = PQresultVerboseErrorMessage(result, PQERRORS_VERBOSE, PQSHOW_CONTEXT_ALWAYS);
            reply.Error = verbose != nullptr ? verbose : "";
            PQfreemem(verbose);
            return reply;
        }
        // Only the first row is kept. Lengths come from PQgetlength because compressed values hold
        // zero bytes, at which a C string would end.
        if (PQntuples(result) > 0)
            for (int c = 0; c < PQnfields(result); ++c)
                reply.Row.push_back(
                    PQgetisnull(result, 0, c) != 0
                        ? Value()
                        : Value(std::string(PQgetvalue(result, 0, c), static_cast<size_t>(PQgetlength(result, 0, c)))));
        return reply;
    }

private:
    PGconn* FConn;
};

// The test server's connection string to a database of the tests' own with the extension
// created in it, or empty with the reason. Test programs run side by side: an advisory
// lock keeps two of them from creating the database or the extension at once.
std::string PrepareDatabase(std::string& why) {
    // The variable names a directory in which the file conninfo says how to reach the server, and
    // the file error says why there is none. Each early return fills why, which SetUp shows.
    const char* state = std::getenv("BREVIX_PG_STATE");
    if (state == nullptr || *state == '\0') {
        why = "BREVIX_PG_STATE is not set (run through ctest)";
        return std::string();
    }
    const std::string server = FirstLine(std::string(state) + "/conninfo");
    if (server.empty()) {
        why = "PostgreSQL test server unavailable: " + FirstLine(std::string(state) + "/error");
        return std::string();
    }
    // These are session-level locks: they outlast the statement that takes them, so they cover the
    // next Run, and the same session must release them. PostgreSQL keeps advisory locks per
    // database, so number 40 taken through base and number 40 taken through db are two different
    // locks, one for each step.
    const auto underLock = [&](Session& s, const std::string& sql) {
        s.Run("SELECT pg_advisory_lock(40)");
        const Reply r = s.Run(sql);
        s.Run("SELECT pg_advisory_unlock(40)");
        return r;
    };
    Session base(server);
    if (!base.Connected()) {
        why = base.Why();
        return std::string();
    }
    const Reply made = underLock(base, "SELECT 1 FROM pg_database WHERE datname = 'brevix_extension'");
    // CREATE DATABASE cannot run inside a transaction block, so it goes out as a statement of its
    // own between the lock and the unlock.
    if (made.Row.empty()) underLock(base, "CREATE DATABASE brevix_extension");
    const std::string conninfo = server + " dbname=brevix_extension";
    Session db(conninfo);
    // IF NOT EXISTS lets later test programs pass here without an error, so a State that is not
    // empty means the extension could not be had at all.
    if (const Reply r = underLock(db, "CREATE EXTENSION IF NOT EXISTS brevix"); !r.State.empty()) {
        why = "the extension is not installed in the server: " + r.Error;
        return std::string();
    }
    return conninfo;
}

// Gives each test a new session to a shared database. Settings such as the key and the size limit
// end with the session and do not reach the next test; tables do stay, so the tests that create
// them drop them.
class PgExtension : public ::testing::Test {
protected:
    void SetUp() override {
        // Both are static, so the database is prepared once per process and a failure is reported
        // to every test with the same reason. The string why must be declared first, since the
        // call that initialises conninfo writes to it.
        static std::string why;
        static const std::string conninfo = PrepareDatabase(why);
        if (conninfo.empty()) {
            // FAIL and GTEST_SKIP both return from SetUp, and googletest then leaves out the test
            // body, so bodies may use db without checking it.
            if (InCI()) FAIL() << why;
            GTEST_SKIP() << why;
        }
        FConnInfo = conninfo;
        db = std::make_unique<Session>(conninfo);
        ASSERT_TRUE(db->Connected()) << db->Why();
        // The module's settings take effect once it is loaded in the session (as the first
        // call of any of its functions loads it); the documentation says so.
        ASSERT_EQ(db->Run("SELECT brevix_info(''::bytea)").State, "");
    }
    // Kept for tests that open further sessions or hand the database to the tool.
    std::string FConnInfo;
    std::unique_ptr<Session> db;
};

// Leaves out methods without a typed name. The tests build a std::string from
// kMethods[method].TypedName, which must not be null.
std::vector<TCodingMethod> NamedMethods() {
    std::vector<TCodingMethod> methods;
    for (const TMethodInfo& info : kMethods)
        if (info.TypedName != nullptr) methods.push_back(info.Method);
    return methods;
}

// One byte short of the 21 a header takes, so without a key coding cannot make it smaller and it
// is stored as it is; with a key it becomes 21 + 20 = 41 bytes.
const std::string kTwentyBytes = "exactly twenty bytes";
// A plain value that begins as a stored one does (signature, identifier, a size of 40, no
// lock); it cannot be stored without a header.
const std::string kLookalike = std::string("ZAVO\x1AXYZ\x28\0\0\0\0qqqq\0\0\0\0", 21) + std::string(27, 'q');

// A stored value whose header declares `declared` plain bytes.
std::string Declaring(std::string stored, int32_t declared) {
    // The declared size fills bytes 8 to 11, after the five-byte signature and the three-letter
    // method. The parameter is a copy, so the caller's value stays intact; it must hold at least
    // 12 bytes. The coded data is not touched, so header and contents then disagree.
    std::memcpy(stored.data() + 8, &declared, 4);
    return stored;
}

}  // namespace

// Compares the server's bytes with those values::CompressValue makes in this process, then expands
// them on the server again. The plain values range from empty and shorter than a header, through
// one that looks stored, to well and badly compressible ones.
TEST_F(PgExtension, CompressWritesTheComponentsBytesForEveryMethodKeyAndLevel) {
    const std::vector<std::string> plains = {std::string(),
                                             kTwentyBytes,
                                             kLookalike,
                                             Prose(3000, 1),
                                             brevix::test::Runs(4000, 2),
                                             brevix::test::RandomBytes(300, 3)};
    for (const int32_t key : {0, 1234, -77}) {
        db->SetKey(key);
        for (const std::string& plain : plains)
            for (const TCodingMethod method : NamedMethods()) {
                const std::string name = kMethods[method].TypedName;
                // Without a level, the component's own.
                const Reply byDefault = db->Run("SELECT brevix_compress($1::bytea, $2::text)", {plain, name});
                // This has to be an ASSERT: after an error Row is empty, and the next line would
                // read an element that is not there.
                ASSERT_EQ(byDefault.State, "") << byDefault.Error;
                // Comparing inside EXPECT_TRUE keeps the binary bytes out of a failure message;
                // the method, key and size identify the case instead.
                EXPECT_TRUE(*byDefault.Row[0] ==
                            values::CompressValue(plain, method, key, TBrevix().CompressionLevel()))
                    << name << " key " << key << " plain of " << plain.size() << " bytes";
                for (const TLevelInfo& level : kLevels) {
                    SCOPED_TRACE(name + " " + level.TypedName + " key " + std::to_string(key) + " plain of " +
                                 std::to_string(plain.size()) + " bytes");
                    const Reply r = db->Run("SELECT brevix_compress($1::bytea, $2::text, $3::text)",
                                            {plain, name, std::string(level.TypedName)});
                    ASSERT_EQ(r.State, "") << r.Error;
                    const std::string& stored = *r.Row[0];
                    EXPECT_TRUE(stored == values::CompressValue(plain, method, key, level.Level));
                    // Everything reads back but a lookalike that had to be stored without a header.
                    if (key != 0 || stored != kLookalike) {
                        // With a key every value gets a header, the lookalike included, so all of
                        // them read back. Without one, only a result equal to kLookalike itself is
                        // passed over, since expanding would take its first 21 bytes for a header.
                        const Reply back = db->Run("SELECT brevix_expand($1::bytea)", {stored});
                        ASSERT_EQ(back.State, "") << back.Error;
                        EXPECT_TRUE(*back.Row[0] == plain);
                    }
                }
            }
    }
}

TEST_F(PgExtension, CompressWritesWhatTheToolWrites) {
    const brevix::test::TempDir dir;
    const std::string plain = Prose(20000, 4);
    brevix::test::WriteFile(dir / "plain", plain);
    for (const int32_t key : {0, 0x1F2E3D4C}) {
        db->SetKey(key);
        for (const TCodingMethod method : NamedMethods())
            for (const TLevelInfo& level : kLevels) {
                const std::string name = kMethods[method].TypedName;
                SCOPED_TRACE(name + " " + level.TypedName + " key " + std::to_string(key));
                // A key inherited from the caller's environment would lock the tool's output in
                // the round without a key, so that round removes the variable.
                const std::string env = key == 0 ? "env -u BREVIX_KEY" : "env BREVIX_KEY=" + std::to_string(key);
                const std::string command = env + " '" BREVIX_TOOL "' compress -q -f -m " + name + " --level " +
                                            level.TypedName + " '" + (dir / "plain").string() + "' -o '" +
                                            (dir / "stored").string() + "'";
                // Every round writes the same output file. Without this check a failed run would
                // leave the bytes of the round before to be compared.
                ASSERT_EQ(std::system(command.c_str()), 0) << command;
                const Reply r = db->Run("SELECT brevix_compress($1::bytea, $2::text, $3::text)",
                                        {plain, name, std::string(level.TypedName)});
                ASSERT_EQ(r.State, "") << r.Error;
                EXPECT_TRUE(*r.Row[0] == brevix::test::ReadFile(dir / "stored"));
            }
    }
}

TEST_F(PgExtension, NullEmptyShortAndLookalikeValues) {
    // A NULL in any argument, the optional code page and level included, must give NULL and not an
    // error. The last column reads a field out of the composite value that brevix_info returns.
    const Reply nulls = db->Run(
        "SELECT brevix_expand(NULL), brevix_expand_text(NULL), brevix_expand_text('\\x41'::bytea, NULL), "
        "brevix_compress(NULL, 'lh5'), brevix_compress('\\x41'::bytea, NULL), brevix_compress('\\x41'::bytea, "
        "'lh5', NULL), (brevix_info(NULL)).method");
    ASSERT_EQ(nulls.State, "") << nulls.Error;
    for (const Value& v : nulls.Row) EXPECT_FALSE(v.has_value());

    // Values without a header come back as they are, whatever the method asked for.
    for (const std::string& plain : {std::string(), kTwentyBytes}) {
        // The same parameter goes through all three functions, and each must return it unchanged:
        // compressing adds no header, and both ways of expanding find none to act on.
        const Reply r =
            db->Run("SELECT brevix_compress($1::bytea, 'lh5'), brevix_expand($1::bytea), brevix_expand_text($1::bytea)",
                    {plain});
        ASSERT_EQ(r.State, "") << r.Error;
        for (const Value& v : r.Row) EXPECT_EQ(*v, plain);
    }
    // Empty with a key: a header of its own, and the same key opens it.
    db->SetKey(99);
    const Reply locked = db->Run("SELECT c, brevix_expand(c) FROM (SELECT brevix_compress(''::bytea, 'lh5') c) s");
    ASSERT_EQ(locked.State, "") << locked.Error;
    // 21 bytes is the header alone, with no coded data behind it.
    EXPECT_EQ(locked.Row[0]->size(), 21u);
    EXPECT_EQ(*locked.Row[1], "");

    // A plain value that looks stored is taken for a stored one, as every reader takes it.
    const Reply lookalike = db->Run("SELECT brevix_expand($1::bytea)", {kLookalike});
    // XX001 is PostgreSQL's state for corrupted data. The value's lock field is zero, so the
    // refusal does not come from the key 99 that is still set, but from XYZ, which names no known
    // method.
    EXPECT_EQ(lookalike.State, "XX001") << lookalike.Error;
}

// The session has no key in this test, so what is reported of the locked values has to come from
// their headers alone.
TEST_F(PgExtension, InfoReadsTheHeaderWithoutExpanding) {
    const std::string prose = Prose(3000, 5);
    const std::string lh5 = values::CompressValue(prose, coLZH5, 0);
    struct Case {
        std::string Name;
        std::string Stored;
        std::vector<std::string> Expected;  // method, header, original_size, stored_size, locked
    };
    // A value that does not shrink under a key is stored with method "none": 21 header bytes and
    // 20 plain ones make 41. The lookalike has 21 + 27 = 48 bytes but declares 40. The last case
    // reports 2000000000 although its data would expand to 3000 bytes, as no expansion takes
    // place.
    const std::vector<Case> cases = {
        {"plain", kTwentyBytes, {"none", "false", "20", "20", "false"}},
        {"lh5", lh5, {"lh5", "true", "3000", std::to_string(lh5.size()), "false"}},
        {"locked rle", values::CompressValue(std::string(500, 'r'), coRLE, 7), {"rle", "true", "500", "", "true"}},
        {"stored with a key", values::CompressValue(kTwentyBytes, coLZH, 7), {"none", "true", "20", "41", "true"}},
        {"unknown method", kLookalike, {"XYZ", "true", "40", "48", "false"}},
        {"bomb", Declaring(lh5, 2000000000), {"lh5", "true", "2000000000", std::to_string(lh5.size()), "false"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const Reply r = db->Run(
            "SELECT method, header::text, original_size::text, stored_size::text, locked::text FROM "
            "brevix_info($1::bytea)",
            {c.Stored});
        ASSERT_EQ(r.State, "") << r.Error;
        // The indexes of Expected follow the order of the selected columns. An empty entry is not
        // compared; the locked rle case uses one for its stored size.
        for (size_t i = 0; i < c.Expected.size(); ++i)
            if (!c.Expected[i].empty()) {
                EXPECT_EQ(*r.Row[i], c.Expected[i]) << "column " << i;
            }
    }
}

TEST_F(PgExtension, RefusesDamagedLockedOversizedValuesAndUnknownNames) {
    const std::string prose = Prose(6000, 6);
    const std::string lh5 = values::CompressValue(prose, coLZH5, 0);
    const std::string locked = values::CompressValue(prose, coLZH, 4321);
    std::string damaged = lh5;
    // XOR with a value other than zero is sure to change the byte, whatever it was.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x55);
    // A real bomb: megabytes of zeros in a few kilobytes.
    const std::string zeros = values::CompressValue(std::string(8 << 20, '\0'), coLZH5, 0);
    struct Case {
        std::string Name;
        std::string Sql;
        std::vector<Value> Params;
        int32_t Key;
        std::string Limit;  // brevix.max_value_size
        std::string State;
        std::string Says;  // part of the message
    };
    const std::string expand = "SELECT brevix_expand($1::bytea)";
    // The limit is held against the declared size before expanding: 2000000000 is over 1GB
    // (1073741824), and 8388608 is over 1MB (1048576). Compressing holds the plain size against
    // it, here 6000 bytes over 1kB (1024). A missing key and a wrong one give the same state,
    // 28000.
    const std::vector<Case> cases = {
        {"damaged", expand, {damaged}, 0, "1GB", "XX001", ""},
        {"truncated", expand, {lh5.substr(0, lh5.size() / 2)}, 0, "1GB", "XX001", ""},
        {"header only", expand, {lh5.substr(0, 21)}, 0, "1GB", "XX001", ""},
        {"archive header",
         expand,
         {[&] {
             std::string s = lh5;
             // Byte 12 follows the four size bytes at 8 to 11. All other bytes stay as they were,
             // so this one alone must bring the refusal.
             s[12] = 1;
             return s;
         }()},
         0,
         "1GB",
         "XX001",
         ""},
        {"no key", expand, {locked}, 0, "1GB", "28000", "locked"},
        {"wrong key", expand, {locked}, 1234, "1GB", "28000", "locked"},
        {"bomb header", expand, {Declaring(lh5, 2000000000)}, 0, "1GB", "54000", "declares 2000000000"},
        {"bomb under a lower limit", expand, {zeros}, 0, "1MB", "54000", "declares 8388608"},
        {"text of a bomb", "SELECT brevix_expand_text($1::bytea)", {zeros}, 0, "1MB", "54000", "declares"},
        {"compressing over the limit", "SELECT brevix_compress($1::bytea, 'lh5')", {prose}, 0, "1kB", "54000", ""},
        {"unknown method", "SELECT brevix_compress($1::bytea, 'zip')", {prose}, 0, "1GB", "22023", "\"zip\""},
        {"application's method", "SELECT brevix_compress($1::bytea, 'cus')", {prose}, 0, "1GB", "22023", ""},
        {"unknown level", "SELECT brevix_compress($1::bytea, 'lh5', 'turbo')", {prose}, 0, "1GB", "22023", "\"turbo\""},
        {"unknown code page", "SELECT brevix_expand_text($1::bytea, 1251)", {prose}, 0, "1GB", "22023", "1251"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // All cases share one session, so both settings are made anew each time; otherwise a 1kB
        // limit or a key from one case would decide the next.
        db->SetKey(c.Key);
        db->Set("brevix.max_value_size", c.Limit);
        const Reply r = db->Run(c.Sql, c.Params);
        EXPECT_EQ(r.State, c.State) << r.Error;
        EXPECT_NE(r.Error.find(c.Says), std::string::npos) << r.Error;
    }
    // The limit cannot be raised past what a bytea holds.
    EXPECT_EQ(db->Run("SET brevix.max_value_size = '2GB'").State, "22023");
}

TEST_F(PgExtension, ExpandTextDecodesTheCodePageOrRefuses) {
    struct Case {
        std::string Stored;
        int CodePage;
        std::string Text;   // in the database's encoding (UTF-8)
        std::string State;  // when refused
    };
    // In code page 1252 the byte E9 is é, C3 A9 in UTF-8, and 80 is the euro sign, E2 82 AC; 81
    // has no character. Under 65001 a lone E9 opens a sequence that never ends, so it is refused.
    // The last value is given its length of 3, as the literal would otherwise stop at its zero
    // byte.
    const std::vector<Case> cases = {
        {"caf\xE9 \x80", 1252, "caf\xC3\xA9 \xE2\x82\xAC", ""},
        {values::CompressValue(Prose(2000, 7) + "\xE9", coLZH5, 0), 1252, Prose(2000, 7) + "\xC3\xA9", ""},
        {"caf\xC3\xA9", 65001, "caf\xC3\xA9", ""},
        {"\x81", 1252, "", "22P05"},                  // no character in the code page
        {"caf\xE9", 65001, "", "22021"},              // not UTF-8
        {std::string("a\0b", 3), 1252, "", "22021"},  // text holds no NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text + " " + std::to_string(c.CodePage));
        // The code page travels as characters and is cast in the SQL, since a binary integer
        // parameter would need another layout.
        const Reply r =
            db->Run("SELECT brevix_expand_text($1::bytea, $2::text::integer)", {c.Stored, std::to_string(c.CodePage)});
        EXPECT_EQ(r.State, c.State) << r.Error;
        if (c.State.empty()) {
            EXPECT_EQ(*r.Row[0], c.Text);
        }
    }
    // Without a code page, E9 is read as 1252 reads it above; 65001 would have refused it.
    const Reply byDefault = db->Run("SELECT brevix_expand_text('\\xe9'::bytea)");
    EXPECT_EQ(*byDefault.Row[0], "\xC3\xA9");
}

// The key lives in the session: never shown, never stored in a catalog, never in a message.
TEST_F(PgExtension, TheKeyStaysInTheSessionAndOutOfEveryMessage) {
    const int32_t key = 918273645;
    const std::vector<std::string> forms = {"918273645", "36bb0f6d", "36BB0F6D"};
    std::vector<Reply> replies;
    db->SetKey(key);
    for (const char* sql : {"SHOW brevix.key", "SELECT current_setting('brevix.key')",
                            "SELECT set_config('brevix.key', '918273645', false)"}) {
        // set_config returns the setting's new value, so even the call that sets the key must
        // answer with the placeholder.
        const Reply r = db->Run(sql);
        ASSERT_EQ(r.State, "") << r.Error;
        EXPECT_EQ(*r.Row[0], "(set)") << sql;
    }
    EXPECT_TRUE(db->Run("SELECT name FROM pg_settings WHERE name = 'brevix.key'").Row.empty());

    // Every place that would keep it for others refuses it.
    for (const char* sql :
         {"ALTER ROLE CURRENT_USER SET brevix.key = '918273645'",
          "ALTER DATABASE brevix_extension SET brevix.key = '918273645'",
          "ALTER ROLE CURRENT_USER IN DATABASE brevix_extension SET brevix.key = '918273645'",
          "CREATE FUNCTION keyed() RETURNS int LANGUAGE sql SET brevix.key = '918273645' AS 'SELECT 1'",
          "ALTER SYSTEM SET brevix.key = '918273645'"}) {
        // The replies are collected so that the loop further down can search the full text of each
        // refusal.
        replies.push_back(db->Run(sql));
        EXPECT_EQ(replies.back().State, "42501") << sql << ": " << replies.back().Error;
    }
    // Looks into the catalog itself, to see that the refused ALTER statements left nothing behind.
    EXPECT_TRUE(
        db->Run("SELECT 1 FROM pg_db_role_setting WHERE array_to_string(setconfig, ',') LIKE '%brevix%'").Row.empty());

    // Failures of calls with the key set, and a mistyped key.
    const std::string other = values::CompressValue(Prose(500, 8), coLZH5, 1111);
    // The value is locked with 1111 while the session holds another key, so both ways of expanding
    // fail; the next call fails on its method name.
    replies.push_back(db->Run("SELECT brevix_expand($1::bytea)", {other}));
    replies.push_back(db->Run("SELECT brevix_expand_text($1::bytea)", {other}));
    replies.push_back(db->Run("SELECT brevix_compress($1::bytea, 'nope')", {other}));
    replies.push_back(db->Run("SELECT set_config('brevix.key', '918273645x', false)"));
    EXPECT_EQ(replies.back().State, "22023");
    // Nine hex digits starting with 3 exceed 32 bits, so this cannot be taken as a key.
    replies.push_back(db->Run("SET brevix.key = '0x36bb0f6d0'"));
    for (const Reply& r : replies) {
        EXPECT_FALSE(r.State.empty());
        for (const std::string& form : forms) EXPECT_EQ(r.Error.find(form), std::string::npos) << r.Error;
    }

    // RESET forgets it: the value it locked is refused again.
    const std::string mine = values::CompressValue(Prose(500, 9), coLZH5, key);
    EXPECT_EQ(db->Run("SELECT brevix_expand($1::bytea)", {mine}).State, "");
    db->Run("RESET brevix.key");
    EXPECT_EQ(db->Run("SELECT brevix_expand($1::bytea)", {mine}).State, "28000");
}

// A cancel reaches a call while the coder runs: the call ends with the server's cancel
// error and the session goes on.
TEST_F(PgExtension, CancelStopsALongCall) {
    // Two sessions are needed: while worker waits for its long call, it cannot send the statement
    // that cancels it.
    Session worker(FConnInfo), watcher(FConnInfo);
    // The cast to text matters because results come in binary form: a plain integer would arrive
    // as four raw bytes.
    const std::string pid = *worker.Run("SELECT pg_backend_pid()::text").Row[0];
    // Long enough that the coder is still at work when the cancel comes.
    const std::string plain = Prose(48 << 20, 10);
    const char* values[] = {plain.data()};
    const int lengths[] = {static_cast<int>(plain.size())};
    const int formats[] = {1};
    // Returns once the query is sent, without waiting for its result; 1 means that it was sent.
    // The plain value is 48 MiB, compressed at the "reference" level.
    ASSERT_EQ(PQsendQueryParams(worker.Conn(), "SELECT length(brevix_compress($1::bytea, 'lh5', 'reference'))", 1,
                                nullptr, values, lengths, formats, 1),
              1);
    // Waits for the server to report the call as active, for 1000 tries 10 ms apart, so about ten
    // seconds at least. Running out of tries is no failure here; the checks below decide.
    for (int i = 0; i < 1000; ++i) {
        const Reply r = watcher.Run("SELECT state FROM pg_stat_activity WHERE pid = $1::text::integer", {pid});
        if (!r.Row.empty() && *r.Row[0] == "active") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A backend can be active before the function has started, so a little more time lets the call
    // get into the coder.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // "true" says that the signal was sent, not that the call has ended; the end is read from the
    // worker's own connection.
    ASSERT_EQ(*watcher.Run("SELECT pg_cancel_backend($1::text::integer)::text", {pid}).Row[0], "true");
    Reply cancelled;
    // libpq takes no new command on a connection until PQgetResult has returned null, so the loop
    // has to run out before worker.Run is used again.
    while (PGresult* result = PQgetResult(worker.Conn())) {
        cancelled = Session::Read(result);
        PQclear(result);
    }
    EXPECT_EQ(cancelled.State, "57014") << cancelled.Error;
    const Reply after = worker.Run("SELECT brevix_expand(brevix_compress($1::bytea, 'lh5'))", {Prose(5000, 11)});
    ASSERT_EQ(after.State, "") << after.Error;
    EXPECT_EQ(*after.Row[0], Prose(5000, 11));
}

// Workers of a parallel plan run the functions with the session's key.
TEST_F(PgExtension, WorksInParallelWorkers) {
    // The process id keeps test programs running side by side from sharing a table. It is an
    // ordinary table because parallel workers cannot read temporary ones.
    const std::string table = "parallel_" + std::to_string(getpid());
    db->SetKey(5150);
    ASSERT_EQ(db->Run("CREATE TABLE " + table +
                      " AS SELECT i, brevix_compress(convert_to(repeat(md5(i::text), 20), 'UTF8'), 'lh5') v "
                      "FROM generate_series(1, 3000) i")
                  .State,
              "");
    // With the costs and the size threshold at zero, the planner picks a parallel scan even for a
    // table of 3000 rows.
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"parallel_setup_cost", "0"},
                                                          {"parallel_tuple_cost", "0"},
                                                          {"min_parallel_table_scan_size", "0"},
                                                          {"max_parallel_workers_per_gather", "2"},
                                                          {"force_parallel_mode", "on"}})
        db->Set(name, value);
    // Each row is expanded and compared with the text it was made from, so the count reaches 3000
    // only if every process that scans rows has the right key.
    const std::string query = "SELECT count(*)::text FROM " + table +
                              " WHERE brevix_expand_text(v, 65001) = repeat(md5(i::text), 20) AND "
                              "(brevix_info(v)).locked";
    // ANALYZE really runs the query, which is what makes the plan report how many workers were
    // launched and not just how many were planned.
    PGresult* plan = PQexec(db->Conn(), ("EXPLAIN (ANALYZE, COSTS OFF, TIMING OFF, SUMMARY OFF) " + query).c_str());
    std::string planText;
    for (int i = 0; i < PQntuples(plan); ++i) planText += std::string(PQgetvalue(plan, i, 0)) + "\n";
    PQclear(plan);
    EXPECT_NE(planText.find("Parallel Seq Scan"), std::string::npos) << planText;
    // A parallel plan may still run without any worker when none is free. The leader would then do
    // all the work and the test would show nothing about workers.
    EXPECT_EQ(planText.find("Workers Launched: 0"), std::string::npos) << planText;
    const Reply r = db->Run(query);
    ASSERT_EQ(r.State, "") << r.Error;
    EXPECT_EQ(*r.Row[0], "3000");
    db->Run("DROP TABLE " + table);
}

namespace {

// Status is the tool's exit code, or -1 when it could not be started or was ended by a signal.
struct ToolRun {
    int Status = -1;
    std::string Output;  // standard output and error
};

// Key 0 removes BREVIX_KEY from the environment, so a key set outside the tests does not reach the
// tool. Standard error is joined to the output, so messages and summary can be searched together.
ToolRun RunTool(const std::string& arguments, int32_t key = 0) {
    const std::string env = key == 0 ? "env -u BREVIX_KEY" : "env BREVIX_KEY=" + std::to_string(key);
    ToolRun run;
    FILE* pipe = popen((env + " '" BREVIX_TOOL "' " + arguments + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Output.append(buffer, n);
    // pclose waits for the command and returns a wait status, not an exit code, so it has to be
    // unpacked. The loop above reads to the end first; closing early could end the tool on a
    // broken pipe.
    const int status = pclose(pipe);
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Makes one shell argument of a text with spaces, such as a connection string. The text itself
// must hold no single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

// brevix db on a database with the extension: the server rewrites the column itself, with
// the bytes and the counts the tool's own rewrite gives; without the extension, or with
// another version of it, or with a key, the tool rewrites it and says why when it matters.
TEST_F(PgExtension, DbRewritesOnTheServerWithTheToolsBytes) {
    const std::string table = "rewrite_" + std::to_string(getpid());
    std::vector<std::string> plains;
    // The sizes run from 100 to 100 + 97 * 39 = 3883 bytes, each with its own seed.
    for (int i = 0; i < 40; ++i) plains.push_back(Prose(static_cast<size_t>(100 + 97 * i), 20 + i));
    plains.push_back(kTwentyBytes);
    plains.push_back(brevix::test::RandomBytes(400, 5));  // left plain: nothing shrinks it
    // Builds the table anew: id 0 holds NULL, which a rewrite has to pass over, and plains[i] goes
    // to id i + 1.
    const auto load = [&] {
        ASSERT_EQ(db->Script("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table +
                             " (id integer PRIMARY KEY, body bytea); INSERT INTO " + table + " VALUES (0, NULL)")
                      .State,
                  "");
        for (size_t i = 0; i < plains.size(); ++i)
            ASSERT_EQ(db->Run("INSERT INTO " + table + " VALUES ($1::text::integer, $2::bytea)",
                              {std::to_string(i + 1), plains[i]})
                          .State,
                      "");
    };
    // Reads the whole column, which Run cannot do as it keeps one row. The order by id, without
    // the NULL, makes element i match plains[i].
    const auto column = [&] {
        std::vector<std::string> values;
        PGresult* r =
            PQexecParams(db->Conn(), ("SELECT body FROM " + table + " WHERE body IS NOT NULL ORDER BY id").c_str(), 0,
                         nullptr, nullptr, nullptr, nullptr, 1);
        for (int i = 0; i < PQntuples(r); ++i)
            values.emplace_back(PQgetvalue(r, i, 0), static_cast<size_t>(PQgetlength(r, i, 0)));
        PQclear(r);
        return values;
    };
    const std::string target = Quoted(FConnInfo) + " " + table + " body";
    struct Case {
        std::string Name;
        int32_t Key;
        std::string Version;  // the installed extension's, as the catalog says
        std::string Notice;   // part of what the tool says about its path; empty: nothing
    };
    const std::vector<Case> cases = {
        {"on the server", 0, BREVIX_VERSION, ""},
        {"with a key", 0x2468, BREVIX_VERSION, ""},
        {"another version", 0, "0.0.1", "version 0.0.1, not " BREVIX_VERSION},
    };
    // A run of the tool and what it must leave, from the component's own results and the
    // rewrite's rules: values already in the method stay unless recompressed; values the
    // method does not shrink are left plain (or stored under a NON header with a key).
    struct Step {
        // Goes to the tool as it stands; the fields after it tell apply the same thing and must
        // agree with it.
        std::string Arguments;
        bool Expand;
        TCompressionLevel Level;
        bool Recompress;
    };
    // The steps run one after another on the same table. The second asks for another level without
    // --recompress, so values already in lzh must stay as the first step left them; only the third
    // may code them again.
    const std::vector<Step> steps = {
        {"db compress -m lzh --level reference", false, clReference, false},
        {"db compress -m lzh --level max", false, clMax, false},
        {"db compress -m lzh --level max --recompress", false, clMax, true},
        {"db expand", true, clReference, false},
    };
    // Works out what the tool must leave and report, and updates current in place so that the next
    // step starts from there. The twenty-byte value shows the counting: compressed, it counts as
    // left plain both without a key and as 41 bytes under a NON header; expanded, it is already so
    // in the first case and changed in the second.
    const auto apply = [](std::vector<std::string>& current, const Step& step, int32_t key) {
        int64_t changed = 0, already = 0, kept = 0;
        for (std::string& value : current) {
            const std::string plain = values::ExpandValue(value, key);
            const values::StoredForm form = values::DescribeStored(value);
            // A value counts as being in the method only if its lock also agrees with whether a
            // key is in use.
            const bool inMethod = form.Coded && form.Method == "LZH" && form.Locked == (key != 0);
            const std::string after = step.Expand ? plain
                                      : !step.Recompress && inMethod
                                          ? value
                                          : values::CompressValue(plain, coLZH, key, step.Level);
            const values::StoredForm made = values::DescribeStored(after);
            // Left plain is tested first and applies even where the bytes changed, as when a NON
            // header is added. The conditional picks which of the other two counters to raise.
            if (!step.Expand && (!made.Coded || made.Method == "NON")) ++kept;
            else ++(after == value ? already : changed);
            value = after;
        }
        // Builds the tool's summary in its own wording, such as "5 value(s) compressed, 3 already
        // so, 2 left plain". The last part is missing when its count is zero, as it is for every
        // expand.
        return std::to_string(changed) + " value(s) " + (step.Expand ? "expanded" : "compressed") + ", " +
               std::to_string(already) + " already so" + (kept > 0 ? ", " + std::to_string(kept) + " left plain" : "");
    };
    // The catalog's version is changed for a while: no other test's rewrite may run then.
    db->Run("SELECT pg_advisory_lock(41)");
    // Each case starts from freshly loaded plain values, in the table and in expected alike.
    for (const Case& c : cases) {
        load();
        std::vector<std::string> expected = plains;
        for (const Step& step : steps) {
            SCOPED_TRACE(c.Name + ": " + step.Arguments);
            // The update commits at once, so the tool sees the version through its own connection.
            ASSERT_EQ(
                db->Run("UPDATE pg_extension SET extversion = $1::text WHERE extname = 'brevix'", {c.Version}).State,
                "");
            const ToolRun run = RunTool(step.Arguments + " " + target, c.Key);
            // The true version is put back before the run is judged, because a failed ASSERT
            // leaves the test and would keep the changed version for those that follow.
            db->Run("UPDATE pg_extension SET extversion = $1::text WHERE extname = 'brevix'", {BREVIX_VERSION});
            ASSERT_EQ(run.Status, 0) << run.Output;
            const std::string summary = apply(expected, step, c.Key);
            EXPECT_NE(run.Output.find(summary), std::string::npos) << summary << "\n" << run.Output;
            if (c.Notice.empty()) {
                EXPECT_EQ(run.Output.find("through the tool"), std::string::npos) << run.Output;
            } else {
                EXPECT_NE(run.Output.find(c.Notice), std::string::npos) << run.Output;
            }
            const std::vector<std::string> stored = column();
            // The counts must agree before the loop below indexes both lists.
            ASSERT_EQ(stored.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(stored[i] == expected[i]) << "row " << i + 1;
        }
    }
    db->Run("DROP TABLE " + table);
}

// A value the server cannot read, or a plain value that would not read back, ends the
// server's rewrite with the column as it was.
TEST_F(PgExtension, DbRewriteOnTheServerChangesNothingOnFailure) {
    const std::string table = "failing_" + std::to_string(getpid());
    const std::string stored = values::CompressValue(Prose(3000, 30), coLZH5, 0);
    std::string damaged = stored;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x21);
    const std::string lookalike = values::CompressValue(kLookalike + std::string(300, 'q'), coLZH5, 0);
    // Makes sure the lookalike was really coded. It then expands without trouble, and the case is
    // about its plain value, which begins like a stored one and could not be read back.
    ASSERT_TRUE(values::DescribeStored(lookalike).Method == "LH5");
    // Lock 41 is the one the test above holds while it changes the catalog's version, so that
    // cannot happen during these runs. Nothing releases it here: it ends with the session when the
    // fixture closes db.
    db->Run("SELECT pg_advisory_lock(41)");
    struct Case {
        std::string Command;
        std::string Bad;
        std::string Says;
    };
    // In the first case the damaged value already carries an LH5 header, yet the run must fail on
    // it and name brevix_expand.
    const std::vector<Case> cases = {
        {"db compress -m lh5", damaged, "brevix_expand"},
        {"db expand", damaged, "brevix_expand"},
        {"db expand", lookalike, "row 2: the plain value begins like compressed data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Command + " " + c.Says);
        ASSERT_EQ(db->Script("DROP TABLE IF EXISTS " + table + "; CREATE TABLE " + table +
                             " (id integer PRIMARY KEY, body bytea)")
                      .State,
                  "");
        // The bad value sits between two good ones, so an expand that kept part of its work would
        // show in row 1 or 3.
        db->Run("INSERT INTO " + table + " VALUES (1, $1::bytea), (2, $2::bytea), (3, $1::bytea)", {stored, c.Bad});
        const ToolRun run = RunTool(c.Command + " " + Quoted(FConnInfo) + " " + table + " body");
        EXPECT_EQ(run.Status, 1) << run.Output;
        EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
        EXPECT_NE(run.Output.find("nothing was changed"), std::string::npos) << run.Output;
        // The server compares the bytes itself; the count is 3 only if all three rows are exactly
        // what was inserted.
        const Reply same = db->Run("SELECT count(*)::text FROM " + table +
                                       " WHERE (id <> 2 AND body = $1::bytea) OR (id = 2 AND body = $2::bytea)",
                                   {stored, c.Bad});
        EXPECT_EQ(*same.Row[0], "3");
    }
    db->Run("DROP TABLE " + table);
}
