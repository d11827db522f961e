// Test helpers for the compressed fields: a SQLite file with blob, memo and picture
// columns, compressed fields on them, what Compress writes for a value, and the brevix
// tool as a reader and writer in a process of its own.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "support/Files.h"
#include "support/MemoryIo.h"
#include "support/Samples.h"
#include "vcldb/DbTestSupport.h"

namespace db_test {

using brevix::test::ReadFile;
using brevix::test::TempDir;
using brevix::test::WriteFile;
using vcldb_test::Db;
using vcldb_test::RawExec;
using vcldb_test::RawValue;

// What TBrevix::Compress writes for plain with that method and key.
inline std::string Compressed(const std::string& plain, brevix::TCodingMethod method, int32_t key = 0) {
    brevix::TBrevix brevix(nullptr);
    brevix.SetKey(key);
    vcl::TMemoryStream source, dest;
    brevix::test::Fill(source, plain);
    brevix.Compress(dest, source, method);
    return brevix::test::Contents(dest);
}

// Runs the brevix tool with arguments (paths without quotes inside); the exit status.
inline int RunTool(const std::string& args, int32_t key = 0) {
    std::string command = key != 0 ? "BREVIX_KEY=" + std::to_string(key) + " " : "env -u BREVIX_KEY ";
    command += std::string("'") + BREVIX_TOOL + "' " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A table t with one row (id 1) whose columns b BLOB, m MEMO, g GRAPHIC and p BLOB are
// empty, opened with compressed fields on the first three (p keeps a plain field),
// all compressing with LH5.
class CompressedTable : public ::testing::Test {
protected:
    explicit CompressedTable(const std::string& rows = "INSERT INTO t (id) VALUES (1);")
        : db(dir, "CREATE TABLE t (id INTEGER PRIMARY KEY, b BLOB, m MEMO, g GRAPHIC, p BLOB);" + rows),
          Brevix(nullptr),
          b(new brevix::TCBlobField(&db.Table)),
          m(new brevix::TCMemoField(&db.Table)),
          g(new brevix::TCGraphicField(&db.Table)) {
        Attach(b, "b");
        Attach(m, "m");
        Attach(g, "g");
        db.Table.Open();
    }
    void Attach(brevix::TCBlobField* field, const std::string& name) {
        field->SetFieldName(name);
        field->SetDataSet(&db.Table);
        field->SetCompressSource(&Brevix);
        field->SetCompressionMethod(brevix::coLZH5);
    }
    std::string Stored(const std::string& column, int id = 1) {
        return RawValue(db.Path, "SELECT " + column + " FROM t WHERE id = " + std::to_string(id));
    }
    // Writes bytes into a column behind the dataset's back and reloads the row.
    void StoreRaw(const std::string& column, const std::string& bytes, int id = 1) {
        db.Table.Close();
        sqlite3* handle = nullptr;
        sqlite3_open(db.Path.c_str(), &handle);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(handle, ("UPDATE t SET " + column + " = ? WHERE id = ?").c_str(), -1, &stmt, nullptr);
        sqlite3_bind_blob(stmt, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 2, id);
        EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
        sqlite3_finalize(stmt);
        sqlite3_close(handle);
        db.Table.Open();
    }

    TempDir dir;
    Db db;
    brevix::TBrevix Brevix;
    brevix::TCBlobField* b;
    brevix::TCMemoField* m;
    brevix::TCGraphicField* g;
};

// Text of a given size that the coders can shrink.
inline std::string Text(size_t n, uint32_t seed = 1) {
    static const char* const words[] = {"stream ", "header ", "column ", "memo ", "value ", "record\r\n", "field "};
    std::string s;
    uint32_t x = seed;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += words[(x >> 16) % 7];
    }
    s.resize(n);
    return s;
}

}  // namespace db_test
