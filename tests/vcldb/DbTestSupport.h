// Test helpers: a temporary directory with real SQLite files, raw SQL on them, and a
// connection plus table ready to use.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "vcldb/BlobField.h"
#include "vcldb/BlobStream.h"
#include "support/TempDir.h"
#include "vcldb/DataSource.h"
#include "vcldb/Field.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"

namespace vcldb_test {

using brevix::test::TempDir;

// Runs SQL on the file through a connection of its own (the "other user").
inline void RawExec(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The first column of the first row as bytes ("<null>" for NULL, "<none>" for no row).
inline std::string RawValue(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string result = "<error>";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
        if (sqlite3_step(stmt) != SQLITE_ROW) result = "<none>";
        else if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) result = "<null>";
        else
            result.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                          static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// A connection to a fresh file holding the schema and rows of setupSql, and a table on it.
struct Db {
    explicit Db(const TempDir& dir, const std::string& setupSql, const std::string& table = "t",
                const std::string& file = "test.db")
        : Path((dir.Path() + file)), Connection(nullptr), Table(nullptr) {
        if (!setupSql.empty()) RawExec(Path, setupSql);
        Connection.SetDatabaseName(Path);
        Connection.Open();
        Table.SetConnection(&Connection);
        Table.SetTableName(table);
    }
    std::string Path;
    vcl::TSQLiteConnection Connection;
    vcl::TSQLiteTable Table;
};

inline std::string ReadAll(vcl::TStream& s) {
    std::string bytes(static_cast<size_t>(s.Size() - s.Position()), '\0');
    if (!bytes.empty()) s.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    return bytes;
}

}  // namespace vcldb_test
