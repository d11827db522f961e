// The db commands on an SQLite file, through vcldb's connection and statements.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>

#include "DbStore.h"
#include "Messages.h"
#include "Text.h"
#include "vcldb/DBTypes.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteStatement_p.h"
#include "vcldb/SqlNames_p.h"

namespace brevix::cli {

namespace {

using vcl::QuoteIdentifier;
using vcl::TSQLiteStatement;

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// How the rows of a table are named: by the rowid, under a name none of its columns takes
// (a column called rowid would otherwise answer in its place), or, in a WITHOUT ROWID table,
// by its primary key.
struct RowIdentity {
    std::string Key;      // the expression that names one row; empty when none can
    bool RowId = false;   // Key is the rowid, a whole number
    std::string Order;    // the order the rows are read in (may be empty)
    std::string Refusal;  // why no row can be named, when Key is empty
};

// The same reading of a declared type as the SQLite datasets make.
void Classify(DbColumn& column) {
    // A length is not part of the name: varchar(20) is read as VARCHAR. Without a parenthesis,
    // find returns npos and substr keeps the whole text.
    const std::string declared = Upper(column.DeclaredType);
    const std::string base = declared.substr(0, declared.find('('));
    const auto has = [&](const char* word) { return base.find(word) != std::string::npos; };
    const vcl::TFieldType blob = vcl::DeclaredBlobType(base);
    // The order of the tests matters. A name DeclaredBlobType knows wins first; otherwise INT
    // comes before CHAR and TEXT, and those before BLOB, as in SQLite's own affinity rules. A type
    // that matches nothing, such as DATE, leaves Kind as constructed.
    if (blob != vcl::ftUnknown || (!has("INT") && !has("CHAR") && !has("TEXT") && has("BLOB"))) {
        column.BlobLike = true;
        column.Kind = DbValue::Blob;
        column.BlobKind = blob == vcl::ftMemo          ? "MEMO"
                          : blob == vcl::ftFmtMemo     ? "FMTMEMO"
                          : blob == vcl::ftGraphic     ? "GRAPHIC"
                          : blob == vcl::ftTypedBinary ? "TYPEDBINARY"
                                                       : "BLOB";
    } else if (has("INT")) {
        column.Kind = DbValue::Integer;
    } else if (has("CHAR") || has("TEXT")) {
        column.Kind = DbValue::Text;
    } else if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL")) {
        column.Kind = DbValue::Real;
    }
}

// A rowid as typed: a decimal integer and nothing else.
bool ParseRowId(const std::string& text, sqlite3_int64& rowid) {
    // The longest 64-bit integer, -9223372036854775808, has 20 characters. The checks that follow
    // refuse a lone minus, a plus sign and blanks, some of which strtoll would accept by itself.
    if (text.empty() || text.size() > 20) return false;
    size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (size_t k = i; k < text.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return false;
    // strtoll sets errno on overflow but never clears it, so an old error would otherwise look
    // like a new one. 9223372036854775808 passes the digit test and is refused by this check.
    errno = 0;
    char* end = nullptr;
    rowid = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Goes by what the cell holds, not by the declared type, because an SQLite column can hold a
// different type in each row. A null returns the value as constructed.
DbValue ColumnValue(sqlite3_stmt* stmt, int column) {
    DbValue value;
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            value.Type = DbValue::Integer;
            value.Int = sqlite3_column_int64(stmt, column);
            break;
        case SQLITE_FLOAT:
            value.Type = DbValue::Real;
            value.Float = sqlite3_column_double(stmt, column);
            break;
        case SQLITE_TEXT: {
            value.Type = DbValue::Text;
            // The text is fetched before its length on purpose: sqlite3_column_text may convert
            // the cell, and sqlite3_column_bytes then counts the converted form. Taking the length
            // from there keeps zero bytes inside the text.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
            value.Bytes.assign(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
            break;
        }
        case SQLITE_BLOB: {
            value.Type = DbValue::Blob;
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            // SQLite returns a null pointer for a blob of no bytes. Type is already Blob, so an
            // empty blob is still told from an SQL null.
            if (bytes != nullptr) value.Bytes.assign(bytes, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
            break;
        }
        default: break;
    }
    return value;
}

// Parameters count from 1. SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so
// `value` may be gone before the statement is stepped, which BindText relies on. An empty string
// still has a non-null data(), so an empty blob is bound as empty and not as null.
void Bind(const vcl::TSQLiteConnection& connection, sqlite3_stmt* stmt, int index, const DbValue& value) {
    int rc;
    switch (value.Type) {
        case DbValue::Integer: rc = sqlite3_bind_int64(stmt, index, value.Int); break;
        case DbValue::Real: rc = sqlite3_bind_double(stmt, index, value.Float); break;
        case DbValue::Text:
            rc =
                sqlite3_bind_text64(stmt, index, value.Bytes.data(), value.Bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        case DbValue::Blob:
            rc = sqlite3_bind_blob64(stmt, index, value.Bytes.data(), value.Bytes.size(), SQLITE_TRANSIENT);
            break;
        default: rc = sqlite3_bind_null(stmt, index); break;
    }
    if (rc != SQLITE_OK) connection.RaiseError("binding a value");
}

// Runs the commands over one connection, most of them with a statement prepared for the call and
// finalized at its end. Identity works out once per table how its rows are named and ordered;
// RowKeys, ReadValue and WriteBlob go through Named, which refuses a table whose rows have no
// name. InsertRow alone keeps its statement from call to call.
class SQLiteStore : public DbStore {
public:
    SQLiteStore(const std::string& path, bool writing) : FConnection(nullptr) {
        FConnection.SetDatabaseName(path);
        FConnection.SetReadOnly(!writing);
        // The file's journal mode is the owner's choice: the tool leaves it as it is.
        FConnection.SetWALMode(false);
        FConnection.Open();
    }

    std::vector<std::string> Tables() override {
        // An underscore matches any character in LIKE, so it is escaped. Otherwise a user's table
        // called sqlitedata would be hidden along with internal ones such as sqlite_sequence.
        TSQLiteStatement stmt(FConnection,
                              "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                              "ESCAPE '\\' ORDER BY name");
        std::vector<std::string> names;
        while (stmt.Step("listing the tables")) names.push_back(ColumnValue(stmt.Handle(), 0).Bytes);
        return names;
    }

    std::vector<DbColumn> Columns(const std::string& table) override {
        TSQLiteStatement stmt(FConnection, "SELECT name, type, pk FROM pragma_table_info(?1)");
        BindText(stmt, 1, table);
        std::vector<DbColumn> columns;
        while (stmt.Step("reading the columns of " + Printable(table))) {
            DbColumn column;
            column.Name = ColumnValue(stmt.Handle(), 0).Bytes;
            column.DeclaredType = ColumnValue(stmt.Handle(), 1).Bytes;
            // pk is the column's place in the primary key, counted from 1, and 0 outside it. The
            // second column of a key has 2, so the test is > 0 and not == 1.
            column.PrimaryKey = sqlite3_column_int(stmt.Handle(), 2) > 0;
            Classify(column);
            columns.push_back(column);
        }
        if (columns.empty()) throw vcl::Exception("no table '" + Printable(table) + "'");
        return columns;
    }

    std::vector<std::string> RowKeys(const std::string& table) override {
        // Named throws unless Key is set, and when Key is set Order is too, so the ORDER BY below
        // is never left without an expression.
        const RowIdentity& identity = Named(table);
        TSQLiteStatement stmt(
            FConnection, "SELECT " + identity.Key + " FROM " + QuoteIdentifier(table) + " ORDER BY " + identity.Order);
        std::vector<std::string> keys;
        while (stmt.Step("reading the rows of " + Printable(table)))
            keys.push_back(identity.RowId ? std::to_string(sqlite3_column_int64(stmt.Handle(), 0))
                                          : KeyText(ColumnValue(stmt.Handle(), 0)));
        return keys;
    }

    bool ReadValue(const std::string& table, const std::string& column, const std::string& row, DbValue& value,
                   bool /*forUpdate: Begin already keeps other writers out*/) override {
        const RowIdentity& identity = Named(table);
        TSQLiteStatement stmt(FConnection, "SELECT " + QuoteIdentifier(column) + " FROM " + QuoteIdentifier(table) +
                                               " WHERE " + identity.Key + " = ?1");
        BindRow(stmt, 1, row, identity);
        // No row under this key returns false and leaves `value` untouched.
        if (!stmt.Step("reading " + Printable(table) + "." + Printable(column))) return false;
        value = ColumnValue(stmt.Handle(), 0);
        return true;
    }

    bool WriteBlob(const std::string& table, const std::string& column, const std::string& row,
                   const std::string& bytes) override {
        const RowIdentity& identity = Named(table);
        TSQLiteStatement stmt(FConnection, "UPDATE " + QuoteIdentifier(table) + " SET " + QuoteIdentifier(column) +
                                               " = ?1 WHERE " + identity.Key + " = ?2");
        // The bytes are bound as a blob whatever type the column declares, because SQLite's
        // affinity does not convert a blob, and so they are stored as given.
        DbValue value;
        value.Type = DbValue::Blob;
        value.Bytes = bytes;
        Bind(FConnection, stmt.Handle(), 1, value);
        BindRow(stmt, 2, row, identity);
        stmt.Step("writing " + Printable(table) + "." + Printable(column));
        // sqlite3_changes counts the rows of the latest write on this connection, so it has to be
        // read before another one runs. A matching row counts even if its bytes stay the same; 0
        // means that no row has this key.
        return sqlite3_changes(FConnection.Handle()) > 0;
    }

    void ForEachRow(const std::string& table, const std::vector<DbColumn>& columns,
                    const std::function<void(const std::vector<DbValue>&)>& take) override {
        std::string list;
        for (const DbColumn& column : columns) list += (list.empty() ? "" : ", ") + QuoteIdentifier(column.Name);
        // Identity is asked and not Named, because a table whose rows cannot be named by one
        // column can still be read through. If Order is empty too, the rows come as SQLite finds
        // them.
        const std::string order = Identity(table).Order;
        TSQLiteStatement stmt(FConnection, "SELECT " + list + " FROM " + QuoteIdentifier(table) +
                                               (order.empty() ? "" : " ORDER BY " + order));
        // The same vector is refilled for each row, so `take` must copy what it keeps. Rows are
        // stepped one at a time and the table is never collected here.
        std::vector<DbValue> values(columns.size());
        while (stmt.Step("reading " + Printable(table))) {
            for (size_t i = 0; i < columns.size(); ++i) values[i] = ColumnValue(stmt.Handle(), static_cast<int>(i));
            take(values);
        }
    }

    void CreateTable(const std::string& table, const std::vector<DbColumn>& columns) override {
        std::string body;
        std::string keys;
        for (const DbColumn& column : columns) {
            body += (body.empty() ? "" : ", ") + QuoteIdentifier(column.Name) + " " + SQLiteType(column);
            if (column.PrimaryKey) keys += (keys.empty() ? "" : ", ") + QuoteIdentifier(column.Name);
        }
        // The key is a table constraint, which serves one column or several. With a single INTEGER
        // column SQLite still makes it the rowid itself, so the key values and the row ids are the
        // same numbers.
        if (!keys.empty()) body += ", PRIMARY KEY (" + keys + ")";
        // A table that already has this name is left as it is, even if its columns differ.
        FConnection.ExecSQL("CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(table) + " (" + body + ")");
    }

    void InsertRow(const std::string& table, const std::vector<DbColumn>& columns,
                   const std::vector<DbValue>& values) override {
        // The statement is prepared once and used again while the table name stays the same. Calls
        // in a row for one table must therefore pass the same columns in the same order, since a
        // changed list would not be noticed.
        if (FInsertTable != table || !FInsert) {
            std::string names, marks;
            for (size_t i = 0; i < columns.size(); ++i) {
                names += (i == 0 ? "" : ", ") + QuoteIdentifier(columns[i].Name);
                marks += (i == 0 ? "?" : ", ?") + std::to_string(i + 1);
            }
            FInsert = std::make_unique<TSQLiteStatement>(
                FConnection, "INSERT INTO " + QuoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")");
            FInsertTable = table;
        }
        // SQLite refuses to bind to a statement that has been stepped and not reset, so this comes
        // before the bindings.
        FInsert->Reset();
        // A reset keeps the old bindings. Clearing them means a parameter that gets no value goes
        // in as null and not as the previous row's value.
        sqlite3_clear_bindings(FInsert->Handle());
        for (size_t i = 0; i < values.size(); ++i)
            Bind(FConnection, FInsert->Handle(), static_cast<int>(i + 1), values[i]);
        FInsert->Step("copying into " + Printable(table));
    }

    std::string DatabaseIdentity() override {
        // The file itself, however it was named (a link, another path to it).
        const char* file = sqlite3_db_filename(FConnection.Handle(), "main");
        struct stat st {};
        // The name is empty for an in-memory or temporary database. That, or a failing stat,
        // returns an empty identity, meaning that the database cannot be told.
        if (file == nullptr || *file == '\0' || stat(file, &st) != 0) return {};
        return "sqlite " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
    }

    // Takes the write lock at once, so another writer waits for the whole transaction
    // instead of slipping in between a read and the write that follows it.
    void Begin() override { FConnection.ExecSQL("BEGIN IMMEDIATE"); }
    void Commit() override { FConnection.Commit(); }
    // Does nothing when no transaction is open, so a failure path can call it at any point.
    void Rollback() override {
        if (FConnection.InTransaction()) FConnection.Rollback();
    }

private:
    // The local value ends with this call, before the statement is stepped; that works because
    // Bind has SQLite copy the text.
    void BindText(TSQLiteStatement& stmt, int index, const std::string& text) {
        DbValue value;
        value.Type = DbValue::Text;
        value.Bytes = text;
        Bind(FConnection, stmt.Handle(), index, value);
    }

    void BindRow(TSQLiteStatement& stmt, int index, const std::string& row, const RowIdentity& identity) {
        if (!identity.RowId) {
            BindText(stmt, index, row);  // the key column's affinity makes "7" match 7
            return;
        }
        // A row id is bound as an integer, so "12" looks up row 12, while "12abc" is refused as a
        // usage error before the statement runs.
        sqlite3_int64 rowid = 0;
        if (!ParseRowId(row, rowid)) throw UsageError("'" + Printable(row) + "' is not a row id (a whole number)");
        if (sqlite3_bind_int64(stmt.Handle(), index, rowid) != SQLITE_OK) FConnection.RaiseError("binding the row");
    }

    // A key as typed back on the command line.
    static std::string KeyText(const DbValue& value) {
        // Gives the text that BindRow takes back for a table named by its key column. Seventeen
        // digits let a real key read back as the same double, and text keys pass through
        // unchanged.
        switch (value.Type) {
            case DbValue::Integer: return std::to_string(value.Int);
            case DbValue::Real: {
                char buffer[40];
                std::snprintf(buffer, sizeof buffer, "%.17g", value.Float);
                return buffer;
            }
            default: return value.Bytes;
        }
    }

    // The identity, or the refusal to name rows of a table that has none of one column.
    const RowIdentity& Named(const std::string& table) {
        // The reference points into FIdentities. A std::map does not move its entries when others
        // are added, so it stays valid while further tables are looked up.
        const RowIdentity& identity = Identity(table);
        if (identity.Key.empty()) throw vcl::Exception(identity.Refusal);
        return identity;
    }

    // Works out how a table's rows are named the first time it is asked and keeps the answer as
    // long as the store lives.
    const RowIdentity& Identity(const std::string& table) {
        if (const auto known = FIdentities.find(table); known != FIdentities.end()) return known->second;
        std::vector<std::string> names;
        // The map sorts the columns by their place in the key, which may differ from table order.
        // PRIMARY KEY (b, a) over columns a, b gives b at 1 and a at 2, so keyList reads b, a.
        std::map<int, std::string> keys;  // by place in the primary key
        {
            TSQLiteStatement stmt(FConnection, "SELECT name, pk FROM pragma_table_info(?1)");
            BindText(stmt, 1, table);
            while (stmt.Step("reading the columns of " + Printable(table))) {
                // SQLite compares column names without regard to case, so they are kept in
                // capitals: a column called RowId hides the alias as surely as rowid.
                names.push_back(Upper(ColumnValue(stmt.Handle(), 0).Bytes));
                if (const int place = sqlite3_column_int(stmt.Handle(), 1); place > 0)
                    keys[place] = ColumnValue(stmt.Handle(), 0).Bytes;
            }
        }
        if (names.empty()) throw vcl::Exception("no table '" + Printable(table) + "'");
        bool withoutRowId = false;
        {
            // wr is 1 for a WITHOUT ROWID table. Naming the main schema keeps a temporary table of
            // the same name from answering.
            TSQLiteStatement stmt(FConnection, "SELECT wr FROM pragma_table_list WHERE schema = 'main' AND name = ?1");
            BindText(stmt, 1, table);
            withoutRowId = stmt.Step("reading the kind of " + Printable(table)) && sqlite3_column_int(stmt.Handle(), 0);
        }
        RowIdentity identity;
        std::string keyList, keyNames;
        for (const auto& [place, name] : keys) {
            keyList += (keyList.empty() ? "" : ", ") + QuoteIdentifier(name);
            keyNames += (keyNames.empty() ? "" : ", ") + Printable(name);
        }
        if (withoutRowId) {
            // Order takes the whole key even where Key stays empty. A table keyed by two columns
            // is refused by Named, yet ForEachRow still reads it in key order.
            identity.Order = keyList;
            if (keys.size() == 1) identity.Key = keyList;
            else
                identity.Refusal = "table '" + Printable(table) + "' is a WITHOUT ROWID table whose primary key has " +
                                   std::to_string(keys.size()) + " columns (" + keyNames +
                                   "); ROW names a row by one column";
        } else {
            // Each alias means the row id only while no column has that name, so the first free
            // one is taken. A table with a column rowid but no _rowid_ gets _ROWID_.
            for (const char* alias : {"ROWID", "_ROWID_", "OID"}) {
                if (std::find(names.begin(), names.end(), alias) != names.end()) continue;
                identity.Key = alias;
                identity.RowId = true;
                break;
            }
            // With the three aliases taken, rows are read in primary key order, or in no set order
            // if there is no key either.
            identity.Order = identity.Key.empty() ? keyList : identity.Key;
            if (identity.Key.empty())
                identity.Refusal =
                    "table '" + Printable(table) + "' has columns named rowid, _rowid_ and oid, which hide its row ids";
        }
        // The assignment yields the entry inside the map, so the reference returned does not point
        // at the local `identity`.
        return FIdentities[table] = identity;
    }

    // A type that gives the values the same affinity and the datasets the same field type.
    static std::string SQLiteType(const DbColumn& column) {
        // Pairs with Classify: a BlobKind such as "MEMO" is written as the declared type and is
        // read back as the same kind. A kind without a case of its own becomes TEXT.
        switch (column.Kind) {
            case DbValue::Blob: return column.BlobKind.empty() ? "BLOB" : column.BlobKind;
            case DbValue::Integer: return "INTEGER";
            case DbValue::Real: return "REAL";
            default: return "TEXT";
        }
    }

    vcl::TSQLiteConnection FConnection;
    // Declared after FConnection so that it is destroyed first: a statement has to be finalized
    // before its connection closes.
    std::unique_ptr<TSQLiteStatement> FInsert;
    // The table FInsert was prepared for; InsertRow sets the two together.
    std::string FInsertTable;
    std::map<std::string, RowIdentity> FIdentities;
};

}  // namespace

std::unique_ptr<DbStore> OpenSQLiteStore(const std::string& path, bool writing, bool create) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // Only a file that does not exist is let through, and only with `create`. Another failure,
        // such as a directory that may not be searched, is reported even then.
        if (!create || errno != ENOENT) throw FileError(path, std::strerror(errno));
    } else if (S_ISDIR(st.st_mode)) {
        throw FileError(path, "is a directory, not a database");
    } else if (!S_ISREG(st.st_mode)) {
        // A pipe or a device would be waited on or read as something else.
        throw FileError(path, "is not a regular file, so not a database");
    }
    // The constructor opens the database, so a failure to open it is raised from here.
    return std::make_unique<SQLiteStore>(path, writing);
}

}  // namespace brevix::cli
