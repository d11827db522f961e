// The db commands on a PostgreSQL server, through vcldb's connection. Rows are named by
// the table's primary key (one column); blob, memo and picture columns are bytea or a
// domain over it (memo, fmtmemo, graphic, typedbinary), as the PostgreSQL datasets read them.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "DbStore.h"
#include "Messages.h"
#include "Text.h"
#include "vcldb/DBTypes.h"
#include "vcldb/PgConnection.h"
#include "vcldb/SqlNames_p.h"

namespace brevix::cli {

namespace {

using vcl::QuoteIdentifier;
using vcl::TPgResult;
using vcl::TPgValue;

// Gives one row per live column in table order: name, declared type, the type under a domain (or
// the same type again), and whether the primary key includes it. to_regclass returns null for an
// unknown table where a ::regclass cast would raise an error, so a missing table yields no rows.
// Dropped columns stay in pg_attribute and have to be left out by hand.
const char* const kColumnsSql =
    "SELECT a.attname, t.typname, COALESCE(b.typname, t.typname),"
    " EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary AND a.attnum = ANY (i.indkey))"
    " FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
    " LEFT JOIN pg_type b ON b.oid = t.typbasetype AND t.typtype = 'd'"
    " WHERE a.attrelid = to_regclass($1) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// typeName is the declared type (a domain's own name), baseName what it stores. numeric
// stays text, so a copy keeps every digit.
void Classify(DbColumn& column, const std::string& typeName, const std::string& baseName) {
    // The domain's name decides what the bytes are. A column of domain memo over bytea comes in as
    // typeName "memo" and baseName "bytea", and BlobKind becomes "MEMO" if DeclaredBlobType knows
    // that name. A name it does not know, or one it calls a plain blob, gives "BLOB".
    if (baseName == "bytea") {
        column.BlobLike = true;
        column.Kind = DbValue::Blob;
        const vcl::TFieldType blob = vcl::DeclaredBlobType(typeName);
        column.BlobKind = blob == vcl::ftUnknown || blob == vcl::ftBlob ? "BLOB" : Upper(typeName);
    } else if (baseName == "int2" || baseName == "int4" || baseName == "int8") {
        // The three widths share one kind, so a table made from these columns by CreateTable has
        // bigint for each of them.
        column.Kind = DbValue::Integer;
    } else if (baseName == "float4" || baseName == "float8") {
        column.Kind = DbValue::Real;
    } else {
        column.Kind = DbValue::Text;
    }
}

// Seventeen significant digits are enough for a double to read back as the same value: 0.1 goes
// out as 0.10000000000000001. NaN and the infinities take the server's own spelling, because
// printf writes them differently.
std::string FloatText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // The longest result, such as -1.7976931348623157e+308, is 24 characters, so it fits with its
    // terminator.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// The column's Kind says how to read the cell. An SQL null returns the value as constructed, and a
// number that does not parse whole falls through to Text with its characters kept, so nothing is
// rounded or dropped.
DbValue ValueAt(const TPgResult& result, int row, int column, const DbColumn& c) {
    DbValue value;
    if (result.IsNull(row, column)) return value;
    if (c.Kind == DbValue::Blob) {
        value.Type = DbValue::Blob;
        value.Bytes = result.Bytes(row, column);
        return value;
    }
    const std::string text = result.Text(row, column);
    if (c.Kind == DbValue::Integer) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value.Int);
        // Both tests are needed: ec reports a number out of range, and end shows characters left
        // over after the digits.
        if (ec == std::errc() && end == text.data() + text.size()) {
            value.Type = DbValue::Integer;
            return value;
        }
    } else if (c.Kind == DbValue::Real) {
        char* end = nullptr;
        value.Float = std::strtod(text.c_str(), &end);
        // strtod also reads NaN and Infinity, so what FloatText writes comes back as a Real.
        if (end == text.c_str() + text.size()) {
            value.Type = DbValue::Real;
            return value;
        }
    }
    value.Type = DbValue::Text;
    value.Bytes = text;
    return value;
}

// A value for a column: bytes for a bytea column always go raw, so text that came from a
// text value of an SQLite file arrives byte for byte.
TPgValue ParamOf(const DbValue& value, const DbColumn& column) {
    // The value's own type picks the form, not the column's Kind, because an SQLite cell may hold
    // another type than its column declares. The column matters just for text and bytes, which
    // share the default case.
    switch (value.Type) {
        case DbValue::Null: return TPgValue{};
        case DbValue::Integer: return TPgValue::Text(std::to_string(value.Int));
        case DbValue::Real: return TPgValue::Text(FloatText(value.Float));
        default: return column.Kind == DbValue::Blob ? TPgValue::Raw(value.Bytes) : TPgValue::Text(value.Bytes);
    }
}

// Works over one connection that stays open as long as the store. Table and column names are
// quoted into the SQL, while cell values and row keys travel as parameters. Columns reads a
// table's layout once and keeps it; Column and KeyColumn look things up through it, so ReadValue
// and WriteBlob do not query the catalog on each call.
class PgStore : public DbStore {
public:
    explicit PgStore(const std::string& connection) : FConnection(nullptr) {
        FConnection.SetConnectionString(connection);
        FConnection.Open();
    }

    std::vector<std::string> Tables() override {
        // Kinds r and p are ordinary and partitioned tables, so views and sequences are not
        // listed. The list covers the current schema alone, while Columns resolves a name along
        // the whole search path.
        const TPgResult r = FConnection.Exec(
            "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
            " WHERE c.relkind IN ('r', 'p') AND n.nspname = current_schema() ORDER BY 1",
            {}, "Cannot list the tables");
        std::vector<std::string> names;
        for (int row = 0; row < r.Rows(); ++row) names.push_back(r.Text(row, 0));
        return names;
    }

    std::vector<DbColumn> Columns(const std::string& table) override {
        // A layout is taken as fixed once read; CreateTable is the one place that drops it again.
        if (const auto known = FColumns.find(table); known != FColumns.end()) return known->second;
        // to_regclass parses its argument as SQL would, so the name goes in quoted. Unquoted,
        // Orders would be folded to orders and a different table looked up.
        const TPgResult r = FConnection.Exec(kColumnsSql, {TPgValue::Text(QuoteIdentifier(table))},
                                             "Cannot read the columns of " + Printable(table));
        std::vector<DbColumn> columns;
        for (int row = 0; row < r.Rows(); ++row) {
            DbColumn column;
            column.Name = r.Text(row, 0);
            column.DeclaredType = r.Text(row, 1);
            // A boolean arrives in text form as "t" or "f".
            column.PrimaryKey = r.Text(row, 3) == "t";
            Classify(column, r.Text(row, 1), r.Text(row, 2));
            columns.push_back(column);
        }
        // An unknown table and a table without columns both end here, before anything is cached,
        // so a table made later is still found.
        if (columns.empty()) throw vcl::Exception("no table '" + Printable(table) + "'");
        FColumns[table] = columns;
        return columns;
    }

    std::vector<std::string> RowKeys(const std::string& table) override {
        const std::string key = QuoteIdentifier(KeyColumn(table));
        // The server turns the key into text, and that text is what ReadValue and WriteBlob take
        // as `row`. KeyColumn throws first if the table has no key or one of several columns.
        const TPgResult r =
            FConnection.Exec("SELECT " + key + "::text FROM " + QuoteIdentifier(table) + " ORDER BY " + key, {},
                             "Cannot read the rows of " + Printable(table));
        std::vector<std::string> keys;
        for (int row = 0; row < r.Rows(); ++row) keys.push_back(r.Text(row, 0));
        return keys;
    }

    bool ReadValue(const std::string& table, const std::string& column, const std::string& row, DbValue& value,
                   bool forUpdate) override {
        // Looking the column up first gives a message naming the table and column when it does not
        // exist, and its Kind tells ValueAt how to read the cell. The lock taken for forUpdate
        // lasts only as long as the transaction, so the caller has to have called Begin for it to
        // cover the write that follows.
        const DbColumn c = Column(table, column);
        // A row read to be rewritten is locked until the transaction ends: a write made
        // meanwhile waits, then lands on the rewritten row instead of being overwritten.
        const TPgResult r =
            FConnection.Exec("SELECT " + QuoteIdentifier(column) + " FROM " + QuoteIdentifier(table) + " WHERE " +
                                 QuoteIdentifier(KeyColumn(table)) + " = $1" + (forUpdate ? " FOR UPDATE" : ""),
                             {TPgValue::Text(row)}, "Cannot read " + Printable(table) + "." + Printable(column));
        // The key is unique, so there is one row or none. With none, `value` is left untouched.
        if (r.Rows() == 0) return false;
        value = ValueAt(r, 0, 0, c);
        return true;
    }

    bool WriteBlob(const std::string& table, const std::string& column, const std::string& row,
                   const std::string& bytes) override {
        // RETURNING 1 sends back a row for each row updated, so an empty result means that no row
        // has this key. The bytes go raw as $1 and the key as text in $2.
        const TPgResult r = FConnection.Exec(
            "UPDATE " + QuoteIdentifier(table) + " SET " + QuoteIdentifier(column) + " = $1 WHERE " +
                QuoteIdentifier(KeyColumn(table)) + " = $2 RETURNING 1",
            {TPgValue::Raw(bytes), TPgValue::Text(row)}, "Cannot write " + Printable(table) + "." + Printable(column));
        return r.Rows() > 0;
    }

    // Through a cursor, one row at a time, so a table of large values is never held whole.
    void ForEachRow(const std::string& table, const std::vector<DbColumn>& columns,
                    const std::function<void(const std::vector<DbValue>&)>& take) override {
        // The select list follows the caller's columns, but the order comes from the table's own
        // primary key. A key of several columns is fine here, unlike in KeyColumn, and without a
        // key the rows come in whatever order the server reads them.
        std::string list, order;
        for (const DbColumn& column : columns) list += (list.empty() ? "" : ", ") + QuoteIdentifier(column.Name);
        for (const DbColumn& column : Columns(table))
            if (column.PrimaryKey) order += (order.empty() ? " ORDER BY " : ", ") + QuoteIdentifier(column.Name);
        // A cursor declared without WITH HOLD lives only inside a transaction, so one is started
        // if the caller has none. A transaction the caller already opened is neither committed nor
        // rolled back here.
        const bool own = !FConnection.InTransaction();
        if (own) FConnection.StartTransaction();
        try {
            // The cursor's name is fixed, so `take` must not start another ForEachRow on this
            // store: a second DECLARE under the same name fails while the first is open.
            FConnection.ExecSQL("DECLARE brevix_rows NO SCROLL CURSOR FOR SELECT " + list + " FROM " +
                                QuoteIdentifier(table) + order);
            // One vector is refilled for each row, so `take` has to copy whatever it wants to keep
            // after it returns.
            std::vector<DbValue> values(columns.size());
            for (;;) {
                const TPgResult r = FConnection.Exec("FETCH 1 FROM brevix_rows", {}, "Cannot read " + Printable(table));
                if (r.Rows() == 0) break;
                for (size_t i = 0; i < columns.size(); ++i) values[i] = ValueAt(r, 0, static_cast<int>(i), columns[i]);
                take(values);
            }
            FConnection.ExecSQL("CLOSE brevix_rows");
            if (own) FConnection.Commit();
        } catch (...) {
            // Rolling back also closes the cursor. Rollback does nothing on a lost connection,
            // which lets the first exception go on to the caller.
            if (own) Rollback();
            throw;
        }
    }

    // For an integer key id and a GRAPHIC column photo the body becomes: id bigint, photo graphic,
    // PRIMARY KEY (id). A table already there under this name is kept with the columns it has.
    void CreateTable(const std::string& table, const std::vector<DbColumn>& columns) override {
        std::string body, keys;
        for (const DbColumn& column : columns) {
            const std::string type = PgType(column);
            // CREATE DOMAIN has no IF NOT EXISTS. Catching duplicate_object inside the block also
            // keeps an open transaction usable, which a plain failed statement would abort.
            if (column.Kind == DbValue::Blob && type != "bytea") {
                // The domain that says what the column holds, made once per schema.
                FConnection.ExecSQL("DO $$ BEGIN CREATE DOMAIN " + type +
                                    " AS bytea; EXCEPTION WHEN duplicate_object THEN NULL; END $$");
            }
            body += (body.empty() ? "" : ", ") + QuoteIdentifier(column.Name) + " " + type;
            if (column.PrimaryKey) keys += (keys.empty() ? "" : ", ") + QuoteIdentifier(column.Name);
        }
        if (!keys.empty()) body += ", PRIMARY KEY (" + keys + ")";
        FConnection.ExecSQL("CREATE TABLE IF NOT EXISTS " + QuoteIdentifier(table) + " (" + body + ")");
        // Forgets a layout read earlier, so the next Columns call asks the server again.
        FColumns.erase(table);
    }

    void InsertRow(const std::string& table, const std::vector<DbColumn>& columns,
                   const std::vector<DbValue>& values) override {
        std::string names, marks;
        std::vector<TPgValue> params;
        // Parameters count from 1, so three columns give $1, $2, $3. `values` must hold at least
        // one value per column, in the same order; the length is not checked.
        for (size_t i = 0; i < columns.size(); ++i) {
            names += (i == 0 ? "" : ", ") + QuoteIdentifier(columns[i].Name);
            marks += (i == 0 ? "$" : ", $") + std::to_string(i + 1);
            params.push_back(ParamOf(values[i], columns[i]));
        }
        FConnection.Exec("INSERT INTO " + QuoteIdentifier(table) + " (" + names + ") VALUES (" + marks + ")", params,
                         "Cannot copy into " + Printable(table));
    }

    // The server's own identifier, the database's oid and the schema the names resolve in:
    // another connection string, host name or port cannot make the same tables look new.
    // A role the server does not let read its control data cannot tell: then nothing is
    // refused on this ground.
    std::string DatabaseIdentity() override {
        // The error is swallowed, but inside an open transaction the server would still refuse
        // further statements until a rollback, so this should be asked outside one.
        try {
            const TPgResult r = FConnection.Exec(
                "SELECT (SELECT system_identifier FROM pg_control_system())::text || ' ' ||"
                " (SELECT oid FROM pg_database WHERE datname = current_database())::text || ' ' || current_schema()",
                {}, "Cannot tell which database this is");
            // Joining with || gives null as soon as one part is null, for instance when there is
            // no current schema. An empty answer means that the database cannot be told.
            return r.Rows() == 1 && !r.IsNull(0, 0) ? "postgresql " + r.Text(0, 0) : std::string();
        } catch (const vcl::Exception&) {
            return {};
        }
    }

    Extension BrevixExtension() override {
        Extension extension;
        extension.Available = true;
        // quote_ident returns the schema ready to be placed in SQL text, with quotes where the
        // name needs them. An extension name is unique in a database, so no row means it is not
        // installed, and Version and Schema then stay as constructed.
        const TPgResult r = FConnection.Exec(
            "SELECT extversion, quote_ident(n.nspname) FROM pg_extension e JOIN pg_namespace n ON n.oid = "
            "e.extnamespace WHERE e.extname = 'brevix'",
            {}, "Cannot read the installed extensions");
        if (r.Rows() == 1) {
            extension.Version = r.Text(0, 0);
            extension.Schema = r.Text(0, 1);
        }
        return extension;
    }

    // Hands back the first row alone, as text. A null becomes an empty string, so the caller
    // cannot tell the two apart, and an empty vector means that the statement returned no row.
    std::vector<std::string> ServerRow(const std::string& sql, const std::vector<std::string>& params) override {
        std::vector<TPgValue> values;
        for (const std::string& p : params) values.push_back(TPgValue::Text(p));
        const TPgResult r = FConnection.Exec(sql, values, "The server's rewrite failed");
        std::vector<std::string> row;
        if (r.Rows() > 0)
            for (int column = 0; column < r.Columns(); ++column)
                row.push_back(r.IsNull(0, column) ? std::string() : r.Text(0, column));
        return row;
    }

    void Begin() override { FConnection.StartTransaction(); }
    void Commit() override { FConnection.Commit(); }
    // Does nothing without a connection or an open transaction, so a failure path can call it in
    // either state.
    void Rollback() override {
        if (FConnection.Connected() && FConnection.InTransaction()) FConnection.Rollback();
    }

private:
    // Names are compared exactly, as quoted identifiers are on the server: Photo and photo are two
    // columns.
    DbColumn Column(const std::string& table, const std::string& name) {
        for (const DbColumn& column : Columns(table))
            if (column.Name == name) return column;
        throw vcl::Exception("table '" + Printable(table) + "' has no column '" + Printable(name) + "'");
    }

    // The one column rows are named by.
    std::string KeyColumn(const std::string& table) {
        std::string key, names;
        int count = 0;
        for (const DbColumn& column : Columns(table))
            if (column.PrimaryKey) {
                key = column.Name;
                names += (names.empty() ? "" : ", ") + Printable(column.Name);
                ++count;
            }
        if (count == 0)
            throw vcl::Exception("table '" + Printable(table) + "' has no primary key; ROW names a row by it");
        // A key over order_id and line is refused with a message that counts 2 columns and lists
        // both names, since one ROW text could not say which part it stands for.
        if (count != 1)
            throw vcl::Exception("table '" + Printable(table) + "' has a primary key of " + std::to_string(count) +
                                 " columns (" + names + "); ROW names a row by one column");
        return key;
    }

    // Goes the opposite way to Classify: "GRAPHIC" becomes the domain graphic, which reads back as
    // "GRAPHIC". A kind without a case of its own is stored as text.
    static std::string PgType(const DbColumn& column) {
        switch (column.Kind) {
            case DbValue::Blob:
                return column.BlobKind.empty() || column.BlobKind == "BLOB" ? "bytea" : Lower(column.BlobKind);
            case DbValue::Integer: return "bigint";
            case DbValue::Real: return "double precision";
            default: return "text";
        }
    }

    vcl::TPgConnection FConnection;
    // Layouts by table name, exactly as the caller spelled it.
    std::map<std::string, std::vector<DbColumn>> FColumns;
};

}  // namespace

// The constructor opens the connection, so a server that cannot be reached raises here and not at
// the first command.
std::unique_ptr<DbStore> OpenPgStore(const std::string& connection) { return std::make_unique<PgStore>(connection); }

}  // namespace brevix::cli
