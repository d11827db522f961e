// The compressed columns from the outside: `brevix db` at the shell and the SQL functions of
// libbrevix_sqlite.so, on files the compressed fields wrote, and the fields on files they wrote.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cstring>
#include <vector>

#include "CompressedDb.h"

using namespace brevix;
using namespace db_test;

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// A value to bind: NULL, an integer, text or a blob.
struct SqlArg {
    int Type = SQLITE_NULL;
    sqlite3_int64 Int = 0;
    std::string Bytes;
    static SqlArg Blob(std::string b) { return {SQLITE_BLOB, 0, std::move(b)}; }
    static SqlArg Text(std::string t) { return {SQLITE_TEXT, 0, std::move(t)}; }
    static SqlArg Integer(sqlite3_int64 i) { return {SQLITE_INTEGER, i, {}}; }
};

struct SqlResult {
    int Rc = SQLITE_OK;
    std::string Error;
    std::string Value;  // first column of the first row; "<null>" for NULL
};

// A connection of its own to the file, with the extension loaded as an application loads it.
class SqlConnection {
public:
    explicit SqlConnection(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &FDb), SQLITE_OK);
        sqlite3_enable_load_extension(FDb, 1);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_load_extension(FDb, BREVIX_SQLITE_EXTENSION, nullptr, &error), SQLITE_OK)
            << (error != nullptr ? error : "");
        sqlite3_free(error);
    }
    ~SqlConnection() { sqlite3_close(FDb); }
    sqlite3* Handle() const { return FDb; }

    SqlResult Run(const std::string& sql, const std::vector<SqlArg>& args = {}) {
        SqlResult result;
        sqlite3_stmt* stmt = nullptr;
        result.Rc = sqlite3_prepare_v2(FDb, sql.c_str(), -1, &stmt, nullptr);
        if (result.Rc != SQLITE_OK) {
            result.Error = sqlite3_errmsg(FDb);
            return result;
        }
        for (size_t i = 0; i < args.size(); ++i) {
            const int index = static_cast<int>(i + 1);
            const SqlArg& a = args[i];
            if (a.Type == SQLITE_BLOB)
                sqlite3_bind_blob64(stmt, index, a.Bytes.data(), a.Bytes.size(), SQLITE_TRANSIENT);
            else if (a.Type == SQLITE_TEXT)
                sqlite3_bind_text64(stmt, index, a.Bytes.data(), a.Bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            else if (a.Type == SQLITE_INTEGER) sqlite3_bind_int64(stmt, index, a.Int);
            else sqlite3_bind_null(stmt, index);
        }
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_ROW) {
            if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) result.Value = "<null>";
            else if (const void* p = sqlite3_column_blob(stmt, 0))
                result.Value.assign(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        } else if (step != SQLITE_DONE) {
            result.Rc = step;
            result.Error = sqlite3_errmsg(FDb);
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* FDb = nullptr;
};

// The table of CompressedTable with three rows.
// The tool and the SQL functions read SQLite files.
class ColumnTools : public CompressedTableOn<::testing::Test> {
protected:
    Backend DbBackend() const override { return Backend::SQLite; }
    std::string Rows() const override { return "INSERT INTO t (id) VALUES (1), (2), (3);"; }
    // Makes the row with that id the current record.
    bool Locate(int id) {
        for (Table().First(); !Table().Eof(); Table().Next())
            if (Table().FieldByName("id")->AsInteger() == id) return true;
        return false;
    }

    void Write(brevix::TCBlobField* field, int id, const std::string& plain, TCodingMethod method, int32_t key = 0) {
        ASSERT_TRUE(Locate(id));
        Brevix.SetKey(key);
        field->SetCompressionMethod(method);
        Table().Edit();
        field->SetAsString(plain);
        Table().Post();
    }
    std::string Read(brevix::TCBlobField* field, int id, int32_t key = 0) {
        Table().Close();
        Table().Open();
        EXPECT_TRUE(Locate(id));
        Brevix.SetKey(key);
        return field->AsString();
    }
    std::string Get(const std::string& column, int id, int32_t key = 0) {
        const std::string out = dir.Path() + "got.out";
        const int status = RunTool(
            "db get -f " + Quoted(File()) + " t " + column + " " + std::to_string(id) + " -o " + Quoted(out), key);
        return status == 0 ? ReadFile(out) : "<status " + std::to_string(status) + ">";
    }
    std::string Path(const char* name) const { return dir.Path() + name; }
};

// A valid LH5 value that no level of ours writes: `count` copies of one byte as one block
// of literals, whose codes all have no bits, so the block is its head alone. It stands for
// a value another encoder wrote.
std::string LiteralsOnlyLh5(char byte, uint16_t count) {
    std::string coded;
    uint32_t pending = 0;
    int bits = 0;
    const auto put = [&](uint32_t value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            pending = pending << 1 | ((value >> i) & 1);
            if (++bits == 8) coded += static_cast<char>(pending), pending = 0, bits = 0;
        }
    };
    put(count, 16);                                       // tokens in the block
    put(0, 5), put(0, 5);                                 // the length-code lengths: one symbol
    put(0, 9), put(static_cast<unsigned char>(byte), 9);  // the char code: `byte` alone
    put(0, 4), put(0, 4);                                 // the position code: one symbol
    if (bits > 0) coded += static_cast<char>(pending << (8 - bits));
    // The header records the plain size and checksum, as for any LH5 value of that plain value.
    return Compressed(std::string(count, byte), coLZH5).substr(0, 21) + coded;
}

}  // namespace

TEST_F(ColumnTools, FieldValuesReadAtTheShellAndInSql) {
    const std::string blob = Text(30000, 1), memo = Text(5000, 2), picture = brevix::test::RandomBytes(2000, 3);
    Write(b, 1, blob, coLZH5);
    Write(m, 1, memo, coLZH, 4711);
    Write(g, 1, picture, coRLE);
    Write(b, 2, Text(12, 4), coLZH5);  // short: stored plain

    EXPECT_EQ(Get("b", 1), blob);
    EXPECT_EQ(Get("m", 1, 4711), memo);
    EXPECT_EQ(Get("g", 1), picture);
    EXPECT_EQ(Get("b", 2), Text(12, 4));
    EXPECT_EQ(Get("m", 1), "<status 1>");        // locked, no key
    EXPECT_EQ(Get("m", 1, 4712), "<status 1>");  // another key

    SqlConnection sql(File());
    EXPECT_EQ(sql.Run("SELECT brevix_expand(b) FROM t WHERE id = 1").Value, blob);
    EXPECT_EQ(sql.Run("SELECT brevix_expand(g) FROM t WHERE id = 1").Value, picture);
    EXPECT_EQ(sql.Run("SELECT brevix_expand(m, ?1) FROM t WHERE id = 1", {SqlArg::Integer(4711)}).Value, memo);
    EXPECT_EQ(sql.Run("SELECT brevix_expand(m, ?1) FROM t WHERE id = 1", {SqlArg::Text("0x1267")}).Value, memo);
    EXPECT_EQ(sql.Run("SELECT brevix_expand(m) FROM t WHERE id = 1").Error,
              "brevix_expand: File locked -- valid key required");
    // The connection's key serves every later call, until it is taken away again.
    EXPECT_EQ(sql.Run("SELECT brevix_key(?1)", {SqlArg::Integer(4711)}).Rc, SQLITE_OK);
    EXPECT_EQ(sql.Run("SELECT brevix_expand(m) FROM t WHERE id = 1").Value, memo);
    EXPECT_EQ(sql.Run("SELECT brevix_expand(b) FROM t WHERE id = 1").Value, blob);
    EXPECT_EQ(sql.Run("SELECT brevix_key(NULL)").Rc, SQLITE_OK);
    EXPECT_EQ(sql.Run("SELECT brevix_expand(m) FROM t WHERE id = 1").Rc, SQLITE_ERROR);
    EXPECT_EQ(sql.Run("SELECT brevix_expand(b) FROM t WHERE id = 3").Value, "<null>");
    // A key given to one connection is not another connection's.
    SqlConnection other(File());
    EXPECT_EQ(sql.Run("SELECT brevix_key(4711)").Rc, SQLITE_OK);
    EXPECT_EQ(other.Run("SELECT brevix_expand(m) FROM t WHERE id = 1").Rc, SQLITE_ERROR);
}

TEST_F(ColumnTools, ListCountsValuesMethodsLocksAndFailures) {
    Write(b, 1, Text(30000, 1), coLZH5);
    Write(b, 2, Text(3000, 2), coLZH, 99);
    Write(b, 3, Text(10, 3), coLZH5);
    const auto list = [&](int32_t key) {
        const ToolRun run = RunToolErr("db list " + Quoted(File()), key);
        EXPECT_EQ(run.Status, 0);
        const std::string& text = run.Out;
        for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = text.substr(start, end - start);
            if (line.rfind("t ", 0) == 0 && line.find(" b ") != std::string::npos) return line;
        }
        return std::string("<no line>");
    };
    const std::string stored = std::to_string(Stored("b", 1).size() + Stored("b", 2).size() + 10);
    // values, stored bytes, plain bytes, methods, locked, unreadable
    const auto fields = [](const std::string& line) {
        std::vector<std::string> words;
        size_t i = 0;
        while ((i = line.find_first_not_of(' ', i)) != std::string::npos) {
            const size_t end = line.find(' ', i);
            words.push_back(line.substr(i, end - i));
            i = end;
        }
        return words;
    };
    EXPECT_EQ(fields(list(99)), (std::vector<std::string>{"t", "b", "3", stored, "33010", "LH5,LZH,plain", "1", "0"}));
    // Plain sizes come from the headers, so a value locked with another key still counts.
    EXPECT_EQ(fields(list(0)), (std::vector<std::string>{"t", "b", "3", stored, "33010", "LH5,LZH,plain", "1", "1"}));
}

TEST_F(ColumnTools, FieldsReadWhatTheShellAndSqlWrote) {
    const std::string plain = Text(40000, 5);
    WriteFile(Path("in.txt"), plain);
    for (const char* method : {"lh5", "lzh", "rle", "none"}) {
        for (int32_t key : {0, 321}) {
            SCOPED_TRACE(std::string(method) + " key " + std::to_string(key));
            ASSERT_EQ(
                RunTool("db put -m " + std::string(method) + " " + Quoted(File()) + " t m 2 " + Quoted(Path("in.txt")),
                        key),
                0);
            // Byte for byte what `brevix compress` writes for the same value.
            ASSERT_EQ(RunTool("compress -f -m " + std::string(method) + " " + Quoted(Path("in.txt")) + " -o " +
                                  Quoted(Path("in.bvx")),
                              key),
                      0);
            EXPECT_EQ(Stored("m", 2), ReadFile(Path("in.bvx")));
            EXPECT_EQ(Read(m, 2, key), plain);
        }
    }
    // Standard input, and an empty value.
    ASSERT_EQ(RunTool("db put " + Quoted(File()) + " t b 3 - < /dev/null"), 0);
    EXPECT_EQ(Stored("b", 3), "");
    EXPECT_EQ(RunTool("db put " + Quoted(File()) + " t b 9 " + Quoted(Path("in.txt"))), 1);  // no row 9

    SqlConnection sql(File());
    ASSERT_EQ(sql.Run("UPDATE t SET g = brevix_compress(?1, 'LZH', ?2) WHERE id = 1",
                      {SqlArg::Blob(plain), SqlArg::Integer(55)})
                  .Rc,
              SQLITE_OK);
    EXPECT_EQ(Stored("g", 1), Compressed(plain, coLZH, 55));
    EXPECT_EQ(Read(g, 1, 55), plain);
    ASSERT_EQ(sql.Run("UPDATE t SET b = brevix_compress(?1, 'lh5') WHERE id = 1", {SqlArg::Text(plain)}).Rc, SQLITE_OK);
    EXPECT_EQ(Stored("b", 1), Compressed(plain, coLZH5));
    EXPECT_EQ(Read(b, 1), plain);
}

TEST_F(ColumnTools, LevelsOfPutAndCompressAndWhatCompressLeavesAlone) {
    const std::string plain = Text(30000, 11);
    WriteFile(Path("in.txt"), plain);
    ASSERT_EQ(RunTool("db put -m lzh --level max " + Quoted(File()) + " t m 1 " + Quoted(Path("in.txt")), 7), 0);
    EXPECT_EQ(Stored("m", 1), Compressed(plain, coLZH, 7, clMax));
    EXPECT_EQ(Read(m, 1, 7), plain);

    const std::string runs(3000, 'a');
    const std::string foreign = LiteralsOnlyLh5('a', 3000);
    StoreRaw("b", foreign, 1);
    ASSERT_EQ(Read(b, 1), runs);  // any reader takes it
    ASSERT_NE(foreign, Compressed(runs, coLZH5));
    Write(b, 2, Text(9000, 12), coLZH);
    Write(b, 3, Text(8000, 13), coLZH5);
    std::string damaged = Stored("b", 3);
    damaged[13] = static_cast<char>(damaged[13] ^ 1);
    StoreRaw("b", damaged, 3);
    const std::string lh5Row3 = Compressed(Text(8000, 13), coLZH5);

    // A damaged value ends the run whether or not the values in LH5 are recoded.
    for (const char* extra : {"", " --recompress"}) {
        SCOPED_TRACE(extra);
        const ToolRun run = RunToolErr("db compress --level fast" + std::string(extra) + " " + Quoted(File()) + " t b");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("t.b row 3: Bad checksum"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("nothing was changed"), std::string::npos) << run.Err;
        EXPECT_EQ(Stored("b", 1), foreign);
        EXPECT_EQ(Stored("b", 2), Compressed(Text(9000, 12), coLZH));
        EXPECT_EQ(Stored("b", 3), damaged);
    }
    StoreRaw("b", lh5Row3, 3);

    // Values already in LH5 stay as they are, whatever wrote them; the LZH one is recoded.
    const ToolRun kept = RunToolErr("db compress --level fast " + Quoted(File()) + " t b");
    ASSERT_EQ(kept.Status, 0) << kept.Err;
    EXPECT_NE(kept.Err.find("1 value(s) compressed, 2 already so"), std::string::npos) << kept.Err;
    EXPECT_EQ(Stored("b", 1), foreign);
    EXPECT_EQ(Stored("b", 2), Compressed(Text(9000, 12), coLZH5, 0, clFast));
    EXPECT_EQ(Stored("b", 3), lh5Row3);

    // --recompress recodes them at the level asked for.
    ASSERT_EQ(RunTool("db compress -q --level fast --recompress " + Quoted(File()) + " t b"), 0);
    EXPECT_EQ(Stored("b", 1), Compressed(runs, coLZH5, 0, clFast));
    EXPECT_EQ(Stored("b", 3), Compressed(Text(8000, 13), coLZH5, 0, clFast));
    EXPECT_EQ(Read(b, 1), runs);
    EXPECT_EQ(Read(b, 3), Text(8000, 13));

    // A value in LH5 but not locked as the key asks is not in the form asked for.
    ASSERT_EQ(RunTool("db compress -q " + Quoted(File()) + " t b", 5), 0);
    EXPECT_EQ(Stored("b", 2), Compressed(Text(9000, 12), coLZH5, 5));
    EXPECT_EQ(Read(b, 2, 5), Text(9000, 12));
}

TEST_F(ColumnTools, SqlCompressTakesALevel) {
    const std::string plain = Text(20000, 14);
    SqlConnection sql(File());
    const auto compress = [&](const std::string& call, std::vector<SqlArg> args) {
        args.insert(args.begin(), SqlArg::Blob(plain));
        const SqlResult r = sql.Run("SELECT " + call, args);
        EXPECT_EQ(r.Rc, SQLITE_OK) << r.Error;
        return r.Value;
    };
    EXPECT_EQ(compress("brevix_compress(?1, 'lh5', 'fast')", {}), Compressed(plain, coLZH5, 0, clFast));
    EXPECT_EQ(compress("brevix_compress(?1, 'lzh', ?2, ?3)", {SqlArg::Integer(77), SqlArg::Text("MAX")}),
              Compressed(plain, coLZH, 77, clMax));
    EXPECT_EQ(compress("brevix_compress(?1, 'lh5', NULL, 'fastest')", {}), Compressed(plain, coLZH5, 0, clFastest));
    // The three-argument form takes a level with the connection's key, and a key as before.
    ASSERT_EQ(sql.Run("SELECT brevix_key(55)").Rc, SQLITE_OK);
    EXPECT_EQ(compress("brevix_compress(?1, 'lh5', 'normal')", {}), Compressed(plain, coLZH5, 55, clNormal));
    EXPECT_EQ(compress("brevix_compress(?1, 'lh5', ?2)", {SqlArg::Text("0x1267")}), Compressed(plain, coLZH5, 4711));
    EXPECT_EQ(compress("brevix_compress(?1, 'lh5', 'reference')", {}), Compressed(plain, coLZH5, 55));

    const std::string levels = "brevix_compress: unknown level (use reference, fastest, fast, normal or max)";
    const std::pair<const char*, std::vector<SqlArg>> refused[] = {
        {"brevix_compress(?1, 'lh5', ?2)", {SqlArg::Text("quick")}},
        {"brevix_compress(?1, 'lh5', NULL, ?2)", {SqlArg::Text("quick")}},
        {"brevix_compress(?1, 'lh5', NULL, NULL)", {}},
        {"brevix_compress(?1, 'lh5', NULL, ?2)", {SqlArg::Integer(2)}},
    };
    for (const auto& [call, args] : refused) {
        SCOPED_TRACE(call);
        std::vector<SqlArg> all = args;
        all.insert(all.begin(), SqlArg::Blob(plain));
        const SqlResult r = sql.Run(std::string("SELECT ") + call, all);
        EXPECT_EQ(r.Rc, SQLITE_ERROR);
        EXPECT_EQ(r.Error, levels);
    }
    // Text that could be a mistyped key is refused as a key, and never shown.
    const SqlResult badKey =
        sql.Run("SELECT brevix_compress(?1, 'lh5', ?2)", {SqlArg::Blob(plain), SqlArg::Text("12ab")});
    EXPECT_EQ(badKey.Error, "brevix_compress: not a valid key (a nonzero 32-bit integer, decimal or 0x-hex)");
    // What depends on the connection's key cannot be kept in an index, where a later key
    // would no longer find it; the form that names key and level can.
    EXPECT_EQ(sql.Run("CREATE INDEX i3 ON t (brevix_compress(p, 'lh5', 'fast'))").Rc, SQLITE_ERROR);
    EXPECT_EQ(sql.Run("CREATE INDEX i4 ON t (brevix_compress(p, 'lh5', NULL, 'fast'))").Rc, SQLITE_OK);
}

TEST_F(ColumnTools, DamagedValueIsReportedByFieldsShellAndSql) {
    Write(b, 1, Text(30000, 6), coLZH5);
    std::string damaged = Stored("b", 1);
    damaged[13] = static_cast<char>(damaged[13] ^ 0x40);  // the recorded checksum
    StoreRaw("b", damaged, 1);
    const std::string message = "Bad checksum during expansion -- data may be invalid";

    ASSERT_TRUE(Locate(1));
    try {
        (void)b->AsString();
        ADD_FAILURE() << "the field read a damaged value";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), message);
    }
    const ToolRun get = RunToolErr("db get " + Quoted(File()) + " t b 1");
    EXPECT_EQ(get.Status, 1);
    EXPECT_NE(get.Err.find("t.b row 1: " + message), std::string::npos) << get.Err;
    SqlConnection sql(File());
    const SqlResult result = sql.Run("SELECT brevix_expand(b) FROM t WHERE id = 1");
    EXPECT_EQ(result.Rc, SQLITE_ERROR);
    EXPECT_EQ(result.Error, "brevix_expand: " + message);
}

TEST_F(ColumnTools, ColumnRewriteIsAllOrNothing) {
    Write(b, 1, Text(30000, 7), coLZH5);
    Write(b, 2, Text(8000, 8), coNone);  // plain
    Write(b, 3, Text(9000, 9), coLZH);
    std::string damaged = Stored("b", 3);
    damaged[13] = static_cast<char>(damaged[13] ^ 1);
    StoreRaw("b", damaged, 3);
    const std::array<std::string, 3> before = {Stored("b", 1), Stored("b", 2), Stored("b", 3)};

    for (const char* command : {"db compress -m lzh", "db expand"}) {
        SCOPED_TRACE(command);
        const ToolRun run = RunToolErr(std::string(command) + " " + Quoted(File()) + " t b");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("t.b row 3: Bad checksum"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("nothing was changed"), std::string::npos) << run.Err;
        for (int id = 1; id <= 3; ++id) EXPECT_EQ(Stored("b", id), before[static_cast<size_t>(id - 1)]) << id;
    }

    Write(b, 3, Text(9000, 9), coLZH);
    const std::string lh5Before = Stored("b", 1);
    ASSERT_EQ(RunTool("db compress -q " + Quoted(File()) + " t b"), 0);
    EXPECT_EQ(Stored("b", 1), lh5Before);  // already LH5: left as it was
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(Stored("b", id).substr(5, 3), "LH5") << id;
    EXPECT_EQ(Read(b, 2), Text(8000, 8));
    EXPECT_EQ(Read(b, 3), Text(9000, 9));

    ASSERT_EQ(RunTool("db expand -q " + Quoted(File()) + " t b"), 0);
    EXPECT_EQ(Stored("b", 1), Text(30000, 7));
    EXPECT_EQ(Stored("b", 3), Text(9000, 9));
    EXPECT_EQ(Read(b, 1), Text(30000, 7));

    // A plain value that begins like a compressed stream cannot be stored plain: it would
    // read back as something else. The run is refused as a whole.
    const std::string lookalike = "ZAVO\x1A" + Text(500, 10);
    Write(b, 2, lookalike, coLZH5);
    const std::string stored2 = Stored("b", 2);
    const ToolRun run = RunToolErr("db expand " + Quoted(File()) + " t b");
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Err.find("t.b row 2"), std::string::npos) << run.Err;
    EXPECT_EQ(Stored("b", 2), stored2);
    EXPECT_EQ(Read(b, 2), lookalike);
}

namespace {

// Enough rows that several threads have values to recode at once.
class ColumnToolsManyRows : public ColumnTools {
protected:
    static constexpr int kRows = 14;
    std::string Rows() const override {
        std::string rows = "INSERT INTO t (id) VALUES (1)";
        for (int id = 2; id <= kRows; ++id) rows += ", (" + std::to_string(id) + ")";
        return rows + ";";
    }
    std::vector<std::string> Column() {
        std::vector<std::string> values;
        for (int id = 1; id <= kRows; ++id) values.push_back(Stored("b", id));
        return values;
    }
    void Restore(const std::vector<std::string>& values) {
        for (int id = 1; id <= kRows; ++id)
            if (values[static_cast<size_t>(id - 1)] != "<null>") StoreRaw("b", values[static_cast<size_t>(id - 1)], id);
    }
};

}  // namespace

// db compress -j N writes what one thread writes, says what it says, and fails at the
// same row with the column as it was.
TEST_F(ColumnToolsManyRows, ColumnRewriteOnThreadsIsThatOfOneThread) {
    std::string noise(5000, '\0');
    uint32_t x = 99;
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    for (int id = 1; id <= kRows; ++id) {
        if (id == 4) continue;  // NULL
        if (id == 5) StoreRaw("b", "", id);
        else if (id == 7) StoreRaw("b", noise, id);              // no method shrinks it
        else if (id == 10) Write(b, id, Text(6000, 10), coLZH);  // already in the method asked for
        else StoreRaw("b", Text(static_cast<size_t>(id) * 3000, static_cast<uint32_t>(id)), id);
    }
    const std::vector<std::string> before = Column();
    const auto rewrite = [&](const char* jobs) {
        Restore(before);
        const ToolRun run = RunToolErr(std::string("db compress -m lzh -j ") + jobs + " " + Quoted(File()) + " t b");
        return std::make_tuple(run, Column());
    };
    const auto [one, oneColumn] = rewrite("1");
    ASSERT_EQ(one.Status, 0) << one.Err;
    EXPECT_NE(one.Err.find("10 value(s) compressed, 1 already so, 2 left plain"), std::string::npos) << one.Err;
    EXPECT_FALSE(oneColumn == before);
    const auto [four, fourColumn] = rewrite("4");
    EXPECT_EQ(four.Status, 0);
    EXPECT_EQ(four.Err, one.Err);
    EXPECT_TRUE(fourColumn == oneColumn);

    // A value that cannot be read, behind values still being coded.
    std::vector<std::string> damaged = before;
    damaged[8] = oneColumn[8];
    damaged[8][13] = static_cast<char>(damaged[8][13] ^ 1);
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        Restore(damaged);
        const ToolRun run = RunToolErr(std::string("db compress -m lzh -j ") + jobs + " " + Quoted(File()) + " t b");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("t.b row 9: Bad checksum"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("nothing was changed"), std::string::npos) << run.Err;
        EXPECT_TRUE(Column() == damaged);
    }
}

TEST(SqlFunctions, HostileValuesEndInAnErrorOrAValue) {
    TempDir dir;
    const std::string path = dir.Path() + "h.db";
    RawExec(path, "CREATE TABLE x (v BLOB);");
    SqlConnection sql(path);

    const auto header = [](const char* id, int32_t size, uint8_t type, int32_t checksum, int32_t lock) {
        TBrevixHeader h{};
        std::memcpy(h.Signature, kSignature, 5);
        std::memcpy(h.CompressID, id, 3);
        h.OriginalSize = size;
        h.ArchiveType = type;
        h.Checksum = checksum;
        h.LockFlag = lock;
        return std::string(reinterpret_cast<const char*>(&h), sizeof h);
    };
    const std::string lh5 = Compressed(Text(5000, 11), coLZH5);
    struct Hostile {
        const char* Name;
        SqlArg Value;
        SqlArg Key;
        const char* Error;  // nullptr: expands (to anything)
    };
    const Hostile cases[] = {
        {"empty", SqlArg::Blob(""), {}, nullptr},
        {"short", SqlArg::Blob("ZAVO\x1A"), {}, nullptr},
        {"text", SqlArg::Text("plain words"), {}, nullptr},
        {"integer", SqlArg::Integer(7), {}, "brevix_expand: the value is a number, not a blob or text"},
        {"header only", SqlArg::Blob(header("LH5", 1000, 0, 0, 0)), {}, "brevix_expand: "},
        {"huge size", SqlArg::Blob(header("LZH", INT32_MAX, 0, 0, 0) + "abc"), {}, "brevix_expand: "},
        {"negative size", SqlArg::Blob(header("LH5", -1, 0, 0, 0) + "abcdef"), {}, "brevix_expand: Bad checksum"},
        {"negative size, no data", SqlArg::Blob(header("LZH", -1, 0, 0, 0)), {}, "brevix_expand: Bad checksum"},
        {"smallest size", SqlArg::Blob(header("LH5", INT32_MIN, 0, 0, 0)), {}, "brevix_expand: Bad checksum"},
        {"archive", SqlArg::Blob(header("LH5", 10, 1, 0, 0)), {}, "brevix_expand: Expand can't handle caMulti"},
        {"unknown method",
         SqlArg::Blob(header("XYZ", 10, 0, 0, 0)),
         {},
         "brevix_expand: Unrecognized compression method"},
        {"custom method",
         SqlArg::Blob(header("CUS", 10, 0, 0, 0) + "abc"),
         {},
         "brevix_expand: the value is coded with an application's own method"},
        {"locked", SqlArg::Blob(header("NON", 3, 0, 0, 2) + "abc"), {}, "brevix_expand: File locked"},
        {"truncated", SqlArg::Blob(lh5.substr(0, lh5.size() / 2)), {}, "brevix_expand: "},
        {"noise after header",
         SqlArg::Blob(header("LH5", 4000, 0, 0, 0) + brevix::test::RandomBytes(300, 1)),
         {},
         "brevix_expand: "},
        {"wrong key", SqlArg::Blob(lh5), SqlArg::Integer(5), nullptr},
        {"zero key", SqlArg::Blob(lh5), SqlArg::Integer(0), "brevix_expand: not a valid key"},
        {"key too large", SqlArg::Blob(lh5), SqlArg::Integer(int64_t{1} << 32), "brevix_expand: not a valid key"},
        {"key text", SqlArg::Blob(lh5), SqlArg::Text("12ab"), "brevix_expand: not a valid key"},
        {"key blob", SqlArg::Blob(lh5), SqlArg::Blob("\x01\x02"), "brevix_expand: not a valid key"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.Name);
        const SqlResult r = sql.Run("SELECT brevix_expand(?1, ?2)", {c.Value, c.Key});
        if (c.Error == nullptr) {
            EXPECT_EQ(r.Rc, SQLITE_OK) << r.Error;
        } else {
            EXPECT_EQ(r.Rc, SQLITE_ERROR);
            EXPECT_EQ(r.Error.rfind(c.Error, 0), 0u) << r.Error;
        }
        // The key never shows in a message.
        if (c.Key.Type == SQLITE_TEXT) {
            EXPECT_EQ(r.Error.find(c.Key.Bytes), std::string::npos);
        }
    }
    EXPECT_EQ(sql.Run("SELECT brevix_expand(?1)", {SqlArg::Blob(header("NON", 0, 0, 0, 0))}).Value, "");
    EXPECT_EQ(sql.Run("SELECT brevix_compress(?1, 'zip')", {SqlArg::Blob("x")}).Error,
              "brevix_compress: unknown method (use none, rle, lzh or lh5)");
    EXPECT_EQ(sql.Run("SELECT brevix_compress(?1, NULL)", {SqlArg::Blob("x")}).Rc, SQLITE_ERROR);
    EXPECT_EQ(sql.Run("SELECT brevix_compress(NULL, 'lh5')").Value, "<null>");
    // No value larger than the connection allows, whatever a header claims.
    sqlite3_limit(sql.Handle(), SQLITE_LIMIT_LENGTH, 4000);
    const SqlResult tooLarge = sql.Run("SELECT brevix_expand(?1)", {SqlArg::Blob(lh5)});
    EXPECT_EQ(tooLarge.Rc, SQLITE_ERROR);
    EXPECT_EQ(tooLarge.Error,
              "brevix_expand: the value declares 5000 bytes, more than the connection's length limit of 4000");
}

TEST_F(ColumnTools, SqliteShellLoadsTheExtension) {
#ifdef BREVIX_SANITIZED
    GTEST_SKIP() << "a stock sqlite3 shell cannot load a sanitized extension; the Release build runs this";
#endif
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "the sqlite3 shell is not installed";
    const std::string plain = Text(20000, 12);
    Write(m, 1, plain, coLZH5);
    std::string extension = BREVIX_SQLITE_EXTENSION;
    extension.resize(extension.size() - 3);  // .load takes the name without .so, as a user types it
    const std::string command = "sqlite3 " + Quoted(File()) + " '.load " + extension +
                                "' 'SELECT brevix_expand(m) FROM t WHERE id = 1' > " + Quoted(Path("shell.out"));
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(ReadFile(Path("shell.out")), plain + "\n");
}
