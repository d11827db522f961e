/*
 * Gives datasets two kinds of cursor over SQLite, both of which describe their columns and load
 * all rows into record buffers. The table cursor keeps just the column list, prepares a new
 * statement for each operation and finds a record again by its rowid, so it can also write, delete
 * and read blobs late. The query cursor keeps one statement, already advanced to its first row by
 * the constructor, and Fetch goes on from there. Both type their columns from the declarations and
 * read values through ReadColumn. They hold the connection by reference, so it must outlive them.
 */
#include "vcldb/SQLiteDataSet.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteStatement_p.h"

namespace vcl {

namespace {

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 can be in a plain char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The field type a declared column type asks for, and its declared size.
TFieldType TypeOfDeclaration(const char* declared, int& size) {
    size = 0;
    const std::string decl = Upper(declared != nullptr ? declared : "");
    // VARCHAR(40) splits into the base VARCHAR and the size 40. Without a parenthesis, find
    // returns npos and substr keeps the whole text.
    const std::string base = decl.substr(0, decl.find('('));
    const auto open = decl.find('(');
    // atoi stops at the first character that is not a digit, so DECIMAL(10,2) gives 10.
    if (open != std::string::npos) size = std::max(0, std::atoi(decl.c_str() + open + 1));
    const auto has = [&](const char* word) { return base.find(word) != std::string::npos; };
    // The first match wins, so the order counts: blob declarations come before the general words.
    // The words are looked for anywhere in the base, which is how BIGINT and VARCHAR are
    // recognised.
    if (const TFieldType blob = DeclaredBlobType(base); blob != ftUnknown) return blob;
    if (has("INT")) return ftInteger;
    if (has("CHAR") || has("TEXT")) return ftString;
    if (has("BLOB")) return ftBlob;
    if (has("REAL") || has("FLOA") || has("DOUB") || has("NUMERIC") || has("DECIMAL")) return ftFloat;
    return ftString;
}

// A column of a result without a declared type (an expression): typed by its first value.
TFieldType TypeOfValue(int sqliteType) {
    switch (sqliteType) {
        case SQLITE_INTEGER: return ftInteger;
        case SQLITE_FLOAT: return ftFloat;
        case SQLITE_BLOB: return ftBlob;
        // NULL ends here as well as text, so an expression becomes a string field when the result
        // is empty or its first value is NULL.
        default: return ftString;
    }
}

TFieldValue ReadColumn(sqlite3_stmt* stmt, int column, TFieldType type) {
    // Each SQLite row may store a different type in the same column, so the value itself is asked
    // and not just the declaration. This has to come first: the type is undefined once a read
    // below has converted the value.
    const int storage = sqlite3_column_type(stmt, column);
    if (storage == SQLITE_NULL) return TFieldValue::Null();
    // Blob and text columns are read as bytes whatever affinity the declaration gave them.
    if (IsBlobType(type) || type == ftString || storage == SQLITE_BLOB || storage == SQLITE_TEXT) {
        // Fetch the pointer before the length, since sqlite3_column_blob may convert the value and
        // so change its size. A number in a string column comes out as its text, 7 as "7". An
        // empty blob gives a null pointer, which becomes an empty value and not NULL.
        const void* data = sqlite3_column_blob(stmt, column);
        const int n = sqlite3_column_bytes(stmt, column);
        return TFieldValue::FromBytes(
            std::string(static_cast<const char*>(data), data != nullptr ? static_cast<size_t>(n) : 0));
    }
    TFieldValue v;
    // The kind follows the stored value and may differ from the field type: a NUMERIC column is a
    // float field, yet a stored 3 arrives as fvInteger.
    if (storage == SQLITE_INTEGER) {
        v.Kind = TFieldValue::fvInteger;
        v.Integer = sqlite3_column_int64(stmt, column);
    } else {
        v.Kind = TFieldValue::fvFloat;
        v.Float = sqlite3_column_double(stmt, column);
    }
    return v;
}

// Binds one stored value; index counts from 1. Bytes are bound as SQLITE_STATIC, without a copy,
// so the record must stay alive and unchanged until the statement has been stepped.
void Bind(const TSQLiteConnection& connection, sqlite3_stmt* stmt, int index, const TFieldValue& value,
          TFieldType type) {
    int rc = SQLITE_OK;
    switch (value.Kind) {
        case TFieldValue::fvNull: rc = sqlite3_bind_null(stmt, index); break;
        case TFieldValue::fvInteger: rc = sqlite3_bind_int64(stmt, index, value.Integer); break;
        case TFieldValue::fvFloat: rc = sqlite3_bind_double(stmt, index, value.Float); break;
        case TFieldValue::fvBytes: {
            // An fvBytes value must have its Bytes here. A deferred blob has none, which is why
            // BindColumns turns it away first.
            const std::string& bytes = *value.Bytes;
            // Blob, memo and picture values always go in as BLOB: the numeric affinity of
            // MEMO or GRAPHIC columns would turn a text '007' into the number 7.
            if (IsBlobType(type)) rc = sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_STATIC);
            else rc = sqlite3_bind_text64(stmt, index, bytes.data(), bytes.size(), SQLITE_STATIC, SQLITE_UTF8);
            break;
        }
    }
    if (rc != SQLITE_OK) connection.RaiseError("Cannot bind a value");
}

void BindVariant(const TSQLiteConnection& connection, sqlite3_stmt* stmt, int index, const TVariant& value) {
    int rc = SQLITE_OK;
    switch (value.VarType()) {
        case varNull: rc = sqlite3_bind_null(stmt, index); break;
        case varInteger: rc = sqlite3_bind_int64(stmt, index, value.AsInteger()); break;
        case varDouble: rc = sqlite3_bind_double(stmt, index, value.AsFloat()); break;
        case varString: {
            // This string is gone before the statement runs, so SQLITE_TRANSIENT makes SQLite take
            // its own copy.
            const std::string s = value.AsString();
            rc = sqlite3_bind_text64(stmt, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
    }
    if (rc != SQLITE_OK) connection.RaiseError("Cannot bind a parameter");
}

// A column's position in FColumns is also its position in a record's Values and, for a table, in
// the modified flags given to Post.
struct TColumn {
    std::string Name;
    TFieldType Type;
    int Size;
};

// ---- a whole table, through rowid ----

class TTableCursor : public TDBCursor {
public:
    // FQuotedTable is built from FTable, because table has been moved from by then; this relies on
    // FTable being declared before it.
    TTableCursor(TSQLiteConnection& connection, std::string table)
        : FConnection(connection), FTable(std::move(table)), FQuotedTable(QuoteIdentifier(FTable)) {
        // The statement is not stepped: names and declared types are known as soon as it is
        // prepared, so no row is read.
        TSQLiteStatement stmt(FConnection, "SELECT * FROM " + FQuotedTable + " LIMIT 0");
        sqlite3_stmt* s = stmt.Handle();
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            int size = 0;
            const TFieldType type = TypeOfDeclaration(sqlite3_column_decltype(s, i), size);
            FColumns.push_back({sqlite3_column_name(s, i), type, size});
        }
    }

    void Describe(TFieldDefs& defs) override {
        for (const TColumn& c : FColumns) defs.Add(c.Name, c.Type, c.Size);
    }

    // Loads the whole table, in whatever order SQLite returns it, as there is no ORDER BY. The
    // table needs a rowid to serve as the key of each record.
    void Fetch(std::vector<TRecordBuffer>& records, bool deferBlobs) override {
        records.clear();
        TSQLiteStatement stmt(FConnection, "SELECT " + SelectList(deferBlobs) + " FROM " + FQuotedTable);
        while (stmt.Step("Cannot read table '" + FTable + "'"))
            records.push_back(ReadRecord(stmt.Handle(), deferBlobs));
    }

    // Reads the current bytes of one blob that Fetch deferred. Incremental blob access is tried
    // first; when it cannot open the value, an ordinary SELECT either finds out what is there or
    // shows that the row is gone. The result is never a null pointer.
    std::shared_ptr<const std::string> ReadBlob(const TRecordBuffer& record, int column) override {
        const TColumn& c = FColumns.at(static_cast<size_t>(column));
        sqlite3_blob* blob = nullptr;
        // This call takes plain names and not SQL, hence FTable and c.Name unquoted. The 0 asks
        // for read access only.
        if (sqlite3_blob_open(FConnection.Handle(), "main", FTable.c_str(), c.Name.c_str(), record.Key, 0, &blob) ==
            SQLITE_OK) {
            // Checked before the string is allocated, so an oversized value costs no memory.
            if (FConnection.MaxValueSize() > 0 && sqlite3_blob_bytes(blob) > FConnection.MaxValueSize()) {
                sqlite3_blob_close(blob);
                throw EDatabaseError("Cannot read field '" + c.Name + "': string or blob too big");
            }
            std::string bytes(static_cast<size_t>(sqlite3_blob_bytes(blob)), '\0');
            const int rc =
                bytes.empty() ? SQLITE_OK : sqlite3_blob_read(blob, bytes.data(), static_cast<int>(bytes.size()), 0);
            sqlite3_blob_close(blob);
            if (rc != SQLITE_OK) FConnection.RaiseError("Cannot read field '" + c.Name + "'");
            return std::make_shared<const std::string>(std::move(bytes));
        }
        // A failed open leaves blob null, and closing null does nothing.
        sqlite3_blob_close(blob);
        // Not a blob or text any more (NULL, or a number another connection stored).
        TSQLiteStatement stmt(FConnection,
                              "SELECT " + QuoteIdentifier(c.Name) + " FROM " + FQuotedTable + " WHERE rowid = ?1");
        sqlite3_bind_int64(stmt.Handle(), 1, record.Key);
        if (!stmt.Step("Cannot read field '" + c.Name + "'"))
            throw EDatabaseError("Cannot read field '" + c.Name + "': the record was deleted by another user");
        // Read as a blob, so a number comes back as the bytes of its text. NULL has no Bytes and
        // is returned as an empty string.
        const TFieldValue v = ReadColumn(stmt.Handle(), 0, ftBlob);
        return v.Bytes ? v.Bytes : std::make_shared<const std::string>();
    }

    bool CanModify() const override { return !FConnection.ReadOnly(); }

    // Writes only the columns flagged in modified, so an update leaves alone what others changed
    // in the remaining ones. An insert also sets the record's Key and reads back the columns it
    // did not write.
    void Post(TRecordBuffer& record, const std::vector<bool>& modified, bool inserting) override {
        std::vector<size_t> columns;
        for (size_t i = 0; i < FColumns.size(); ++i)
            if (modified[i]) columns.push_back(i);
        const std::string context = "Cannot post to table '" + FTable + "'";
        if (inserting) {
            std::string sql = "INSERT INTO " + FQuotedTable;
            if (columns.empty()) {
                // An INSERT with an empty column list is a syntax error in SQLite; this form
                // creates a row from defaults alone.
                sql += " DEFAULT VALUES";
            } else {
                std::string names, marks;
                // With the first and third of the columns a, b, c modified, this gives (a, c)
                // VALUES (?1, ?2), with the names quoted. BindColumns numbers its values the same
                // way.
                for (size_t k = 0; k < columns.size(); ++k) {
                    names += (k ? ", " : "") + QuoteIdentifier(FColumns[columns[k]].Name);
                    marks += (k ? ", ?" : "?") + std::to_string(k + 1);
                }
                sql += " (" + names + ") VALUES (" + marks + ")";
            }
            TSQLiteStatement stmt(FConnection, sql);
            BindColumns(stmt, record, columns);
            stmt.Step(context);
            // Must be read before any other insert on this connection, which would replace it.
            record.Key = sqlite3_last_insert_rowid(FConnection.Handle());
            RefreshUnwritten(record, modified);
            return;
        }
        // SET needs at least one column, so with nothing modified no statement is run.
        if (columns.empty()) return;
        std::string sets;
        for (size_t k = 0; k < columns.size(); ++k)
            sets += (k ? ", " : "") + QuoteIdentifier(FColumns[columns[k]].Name) + " = ?" + std::to_string(k + 1);
        // The key takes the number after the last column: with two columns set, they are ?1 and ?2
        // and the rowid is ?3.
        TSQLiteStatement stmt(FConnection, "UPDATE " + FQuotedTable + " SET " + sets + " WHERE rowid = ?" +
                                               std::to_string(columns.size() + 1));
        BindColumns(stmt, record, columns);
        sqlite3_bind_int64(stmt.Handle(), static_cast<int>(columns.size() + 1), record.Key);
        stmt.Step(context);
        // SQLite counts the rows matched, even if the new values equal the old, so 0 means that no
        // row has this rowid.
        if (sqlite3_changes(FConnection.Handle()) == 0)
            throw EDatabaseError(context + ": the record was deleted by another user");
    }

    // Unlike an update in Post, a delete that matches no row raises no error.
    void Delete(const TRecordBuffer& record) override {
        TSQLiteStatement stmt(FConnection, "DELETE FROM " + FQuotedTable + " WHERE rowid = ?1");
        sqlite3_bind_int64(stmt.Handle(), 1, record.Key);
        stmt.Step("Cannot delete from table '" + FTable + "'");
    }

private:
    // Builds the column list for Fetch and RefreshUnwritten. The rowid comes first, so column i of
    // the table is column i + 1 of the result. Columns not in only are replaced by NULL and not
    // dropped, to keep that numbering: for a and b with only b wanted, the list is rowid, NULL, b.
    std::string SelectList(bool deferBlobs, const std::vector<bool>* only = nullptr) const {
        std::string list = "rowid";
        for (size_t i = 0; i < FColumns.size(); ++i) {
            const std::string name = QuoteIdentifier(FColumns[i].Name);
            if (only != nullptr && !(*only)[i]) list += ", NULL";
            // length() tells NULL from a value without reading the bytes.
            else if (deferBlobs && IsBlobType(FColumns[i].Type)) list += ", length(" + name + ")";
            else list += ", " + name;
        }
        return list;
    }

    // deferBlobs must be the value SelectList was given; otherwise the length of a blob would be
    // taken for its content.
    TRecordBuffer ReadRecord(sqlite3_stmt* s, bool deferBlobs) const {
        TRecordBuffer record;
        record.Key = sqlite3_column_int64(s, 0);
        record.Values.reserve(FColumns.size());
        for (size_t i = 0; i < FColumns.size(); ++i) {
            const int column = static_cast<int>(i) + 1;
            if (deferBlobs && IsBlobType(FColumns[i].Type)) {
                TFieldValue v;
                if (sqlite3_column_type(s, column) != SQLITE_NULL) {
                    // Marked as having a value, but Bytes stays null until ReadBlob supplies it.
                    v.Kind = TFieldValue::fvBytes;
                    v.Deferred = true;
                }
                record.Values.push_back(std::move(v));
            } else {
                record.Values.push_back(ReadColumn(s, column, FColumns[i].Type));
            }
        }
        return record;
    }

    void BindColumns(TSQLiteStatement& stmt, const TRecordBuffer& record, const std::vector<size_t>& columns) const {
        for (size_t k = 0; k < columns.size(); ++k) {
            const size_t i = columns[k];
            const TFieldValue& v = record.Values[i];
            // Blobs the user did not touch are not among the columns and may stay deferred; one
            // that is to be written must have its bytes.
            if (v.Deferred) throw EDatabaseError("Internal error: an unread blob cannot be stored");
            Bind(FConnection, stmt.Handle(), static_cast<int>(k) + 1, v, FColumns[i].Type);
        }
    }

    // After an insert, the values the database chose (defaults, the rowid alias).
    void RefreshUnwritten(TRecordBuffer& record, const std::vector<bool>& modified) const {
        std::vector<bool> unwritten(modified.size());
        bool any = false;
        // Inverts each flag and notes in the same step whether some column was left out. If none
        // was, the record already holds everything and no query is needed.
        for (size_t i = 0; i < modified.size(); ++i) any |= (unwritten[i] = !modified[i]);
        if (!any) return;
        TSQLiteStatement stmt(
            FConnection, "SELECT " + SelectList(false, &unwritten) + " FROM " + FQuotedTable + " WHERE rowid = ?1");
        sqlite3_bind_int64(stmt.Handle(), 1, record.Key);
        // If the row cannot be found again, the record keeps the values it was posted with.
        if (!stmt.Step("Cannot read back the new record")) return;
        // Only the unwritten columns are taken over; the others came back as the NULL placeholder
        // from SelectList and would wipe out what was just stored. Blobs are read in full here,
        // not deferred.
        for (size_t i = 0; i < FColumns.size(); ++i)
            if (unwritten[i]) record.Values[i] = ReadColumn(stmt.Handle(), static_cast<int>(i) + 1, FColumns[i].Type);
    }

    TSQLiteConnection& FConnection;
    // The plain name serves sqlite3_blob_open and the messages, the quoted one goes into SQL text.
    std::string FTable;
    std::string FQuotedTable;
    std::vector<TColumn> FColumns;
};

// ---- a read-only query ----

class TQueryCursor : public TDBCursor {
public:
    TQueryCursor(TSQLiteConnection& connection, const std::string& sql, const TParams& params)
        : FConnection(connection), FStmt(connection, sql) {
        // Tail is the text left after the first statement. Blanks and semicolons may follow, so
        // "SELECT 1; ;" passes while "SELECT 1; SELECT 2" is refused.
        for (const char c : FStmt.Tail())
            if (!std::isspace(static_cast<unsigned char>(c)) && c != ';')
                throw EDatabaseError("A query holds one statement only");
        // Tested before the first step, so a statement that would write is refused without having
        // run.
        if (!sqlite3_stmt_readonly(FStmt.Handle())) throw EDatabaseError("A query must not change the database");
        sqlite3_stmt* s = FStmt.Handle();
        for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
            // SQLite numbers parameters from 1 and gives a repeated :name a single number, so it
            // is bound once. The name includes its prefix character, which raw + 1 skips; a bare ?
            // has no name.
            const char* raw = sqlite3_bind_parameter_name(s, i);
            if (raw == nullptr) throw EDatabaseError("Query parameters must be named (:name)");
            BindVariant(FConnection, s, i, params.ValueOf(raw + 1));
        }
        // Typed by the declarations, or by the first row for expressions.
        const bool hasRow = FStmt.Step("Cannot run the query");
        for (int i = 0; i < sqlite3_column_count(s); ++i) {
            int size = 0;
            const char* declared = sqlite3_column_decltype(s, i);
            // The type of a value may only be asked while the statement stands on a row, hence the
            // test of hasRow.
            const TFieldType type = declared != nullptr ? TypeOfDeclaration(declared, size)
                                                        : TypeOfValue(hasRow ? sqlite3_column_type(s, i) : SQLITE_NULL);
            FColumns.push_back({sqlite3_column_name(s, i), type, size});
        }
        // The statement now stands on its first row, which Fetch must read before it steps again.
        FPending = hasRow;
    }

    void Describe(TFieldDefs& defs) override {
        for (const TColumn& c : FColumns) defs.Add(c.Name, c.Type, c.Size);
    }

    // Blobs of a query are always read with the rows: there is no key to read them by later.
    void Fetch(std::vector<TRecordBuffer>& records, bool) override {
        records.clear();
        sqlite3_stmt* s = FStmt.Handle();
        // The first Fetch uses the row the constructor stopped at. Later ones, or one after an
        // empty result, run the query again; sqlite3_reset keeps the bound parameters, so the same
        // values apply.
        if (!FPending) {
            sqlite3_reset(s);
            FPending = FStmt.Step("Cannot run the query");
        }
        for (bool row = FPending; row; row = FStmt.Step("Cannot run the query")) {
            TRecordBuffer record;
            // A query has no rowid to offer, so the rows are numbered from 1; 0 would mean a
            // record not yet stored.
            record.Key = static_cast<int64_t>(records.size()) + 1;
            for (size_t i = 0; i < FColumns.size(); ++i)
                record.Values.push_back(ReadColumn(s, static_cast<int>(i), FColumns[i].Type));
            records.push_back(std::move(record));
        }
        // All rows have been read, so the next Fetch has to start the query over.
        FPending = false;
    }

    std::shared_ptr<const std::string> ReadBlob(const TRecordBuffer&, int) override {
        // Fetch never marks a query's value as deferred, so no record of this cursor needs this
        // call.
        throw EDatabaseError("Internal error: a query keeps its blobs");
    }
    bool CanModify() const override { return false; }
    void Post(TRecordBuffer&, const std::vector<bool>&, bool) override {
        throw EDatabaseError("Cannot modify a read-only dataset");
    }
    void Delete(const TRecordBuffer&) override { throw EDatabaseError("Cannot modify a read-only dataset"); }

private:
    TSQLiteConnection& FConnection;
    TSQLiteStatement FStmt;
    std::vector<TColumn> FColumns;
    // True while the statement stands on a first row that has been stepped to but not yet read.
    bool FPending = false;
};

}  // namespace

// ---- TSQLiteDataSet ----

std::unique_ptr<TDBCursor> TSQLiteDataSet::TableCursor(TSQLiteConnection& connection, const std::string& table) {
    // The constructor prepares a statement on the table at once, so a table that does not exist is
    // reported here and not at the first Fetch.
    return std::make_unique<TTableCursor>(connection, table);
}

std::unique_ptr<TDBCursor> TSQLiteDataSet::QueryCursor(TSQLiteConnection& connection, const std::string& sql,
                                                       const TParams& params) {
    // The query is checked, bound and run to its first row right here, so its errors can appear
    // before Describe or Fetch. The parameters are read only now; changed values need a new
    // cursor.
    return std::make_unique<TQueryCursor>(connection, sql, params);
}

}  // namespace vcl
