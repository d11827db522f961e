// The databases the db commands work on, behind one small interface: an SQLite file or a
// PostgreSQL server. Names of tables and columns are always quoted into the SQL; values
// and row keys are always bound, never written into it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace brevix::cli {

// One value as the database holds it, moved between back ends unchanged.
struct DbValue {
    enum Kind { Null, Integer, Real, Text, Blob };
    Kind Type = Null;
    int64_t Int = 0;
    double Float = 0;
    std::string Bytes;  // Text and Blob
};

// A column and the kind of values its declared type asks for.
struct DbColumn {
    std::string Name;
    std::string DeclaredType;  // as the back end spells it (BLOB, MEMO, bytea, memo, ...)
    DbValue::Kind Kind = DbValue::Text;
    // Blob, memo or picture: the columns whose values may be compressed.
    bool BlobLike = false;
    // bytes, memo, picture... the platform's blob kind, so a copy keeps what the column holds.
    std::string BlobKind;  // BLOB, MEMO, FMTMEMO, GRAPHIC, TYPEDBINARY (BlobLike only)
    bool PrimaryKey = false;
};

class DbStore {
public:
    virtual ~DbStore() = default;

    virtual std::vector<std::string> Tables() = 0;
    // The table's columns; raises when there is no such table.
    virtual std::vector<DbColumn> Columns(const std::string& table) = 0;
    // The keys of the table's rows, in order: SQLite, the rowid (under a name no column
    // takes) or a WITHOUT ROWID table's primary key; PostgreSQL, the primary key. A table
    // whose rows no single column names is refused by name.
    virtual std::vector<std::string> RowKeys(const std::string& table) = 0;
    // The value of one column in one row; false when there is no such row. `forUpdate` keeps
    // the row from other writers until the transaction ends.
    virtual bool ReadValue(const std::string& table, const std::string& column, const std::string& row, DbValue& value,
                           bool forUpdate) = 0;
    // Stores bytes as a blob; false when there is no such row.
    virtual bool WriteBlob(const std::string& table, const std::string& column, const std::string& row,
                           const std::string& bytes) = 0;
    // Every row, all its columns in the order given.
    virtual void ForEachRow(const std::string& table, const std::vector<DbColumn>& columns,
                            const std::function<void(const std::vector<DbValue>&)>& take) = 0;
    // Makes the table with those columns when it is missing.
    virtual void CreateTable(const std::string& table, const std::vector<DbColumn>& columns) = 0;
    virtual void InsertRow(const std::string& table, const std::vector<DbColumn>& columns,
                           const std::vector<DbValue>& values) = 0;

    // What tells this database from any other, however it was named: equal for two stores
    // open on the same file or the same database of the same server.
    virtual std::string DatabaseIdentity() = 0;

    // The brevix extension of a server that could run rewrites itself: Available on
    // PostgreSQL, with the installed extension's version (empty when it has none) and the
    // schema that holds its functions, quoted. Never Available on an SQLite file.
    struct Extension {
        bool Available = false;
        std::string Version;
        std::string Schema;
    };
    virtual Extension BrevixExtension() { return {}; }
    // Runs one statement (text parameters) in the current transaction; its first row as
    // text, NULL as empty. Only where BrevixExtension is Available.
    virtual std::vector<std::string> ServerRow(const std::string& sql, const std::vector<std::string>& params) {
        (void)sql;
        (void)params;
        throw std::logic_error("this database runs no statements of the tool's");
    }

    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
};

// Whether a DATABASE operand is a PostgreSQL connection string rather than an SQLite file.
bool IsConnectionString(const std::string& database);

// Opens the database. An SQLite file that does not exist is refused unless `create`.
std::unique_ptr<DbStore> OpenStore(const std::string& database, bool writing, bool create = false);
std::unique_ptr<DbStore> OpenSQLiteStore(const std::string& path, bool writing, bool create);
std::unique_ptr<DbStore> OpenPgStore(const std::string& connection);

// The database as shown in messages: a connection string without its password.
std::string ShownDatabase(const std::string& database);

}  // namespace brevix::cli
