/*
 * Supplies the table and query cursors of TPgDataSet and rewrites named parameters for the server.
 * The table cursor reads columns and primary key from the catalog, gives each key a number, and
 * finds the row again by that number in ReadBlob, Post and Delete; xmin, the row version, shows
 * ReadBlob and Post whether another user changed it. The query cursor runs its SQL read only in
 * the constructor to learn the columns and hands those rows to the first Fetch. Both convert
 * server text through ReadValue and outgoing values through ParamOf.
 */
#include "vcldb/PgDataSet.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "vcldb/PgConnection.h"
#include "vcldb/SqlNames_p.h"

namespace vcl {

namespace {

// Type is the kind of field the application gets, Bytea is how the server stores the value. They
// are separate because a declared type name can make a column a blob whether or not it is stored
// as bytea.
struct TPgColumn {
    std::string Name;
    TFieldType Type = ftString;
    int Size = 0;
    bool Bytea = false;
};

// typeName is the declared type (a domain's own name), baseName what it stores.
void SetType(TPgColumn& c, const std::string& typeName, const std::string& baseName, int typmod) {
    c.Bytea = baseName == "bytea";
    // The declared name is tried first, so a domain that DeclaredBlobType knows wins over the type
    // it is built on.
    if (const TFieldType blob = DeclaredBlobType(typeName); blob != ftUnknown) c.Type = blob;
    else if (baseName == "int2" || baseName == "int4" || baseName == "int8" || baseName == "oid") c.Type = ftInteger;
    else if (baseName == "float4" || baseName == "float8" || baseName == "numeric") c.Type = ftFloat;
    else if (c.Bytea) c.Type = ftBlob;
    else c.Type = ftString;
    // For these types the server's modifier is the declared length plus 4: varchar(20) has 24,
    // which gives 20. With no declared length it is -1, which gives 0.
    c.Size = (baseName == "varchar" || baseName == "bpchar") && typmod >= 4 ? typmod - 4 : 0;
}

// NULL is tested first because its text looks like an empty string. Bytea comes next, ahead of the
// field type, because its escaped text must be decoded whatever kind of field shows it.
TFieldValue ReadValue(const TPgResult& result, int row, int column, const TPgColumn& c) {
    if (result.IsNull(row, column)) return TFieldValue::Null();
    if (c.Bytea) return TFieldValue::FromBytes(result.Bytes(row, column));
    std::string text = result.Text(row, column);
    TFieldValue v;
    if (c.Type == ftInteger) {
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v.Integer);
        // The number counts only if the whole text was used and it fits; otherwise v is dropped
        // and the text itself is returned below.
        if (ec == std::errc() && end == text.data() + text.size()) {
            v.Kind = TFieldValue::fvInteger;
            return v;
        }
    } else if (c.Type == ftFloat) {
        char* end = nullptr;
        v.Float = std::strtod(text.c_str(), &end);
        // strtod also reads the NaN and Infinity spellings that the server writes and FloatText
        // sends.
        if (end == text.c_str() + text.size()) {
            v.Kind = TFieldValue::fvFloat;
            return v;
        }
    }
    // Text, or a value that does not fit its field's kind: shown as the server wrote it.
    return TFieldValue::FromBytes(std::move(text));
}

// Seventeen significant digits bring a double back unchanged, so 0.1 goes as 0.10000000000000001.
// The special values are spelled out because printf's own forms, such as inf, differ between
// platforms. The longest result has 24 characters, well within the buffer.
std::string FloatText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Numbers go as text and the server converts them to the column's type. Only bytes bound for a
// bytea column are sent raw.
TPgValue ParamOf(const TFieldValue& v, const TPgColumn& c) {
    switch (v.Kind) {
        case TFieldValue::fvNull: return {};
        case TFieldValue::fvInteger: return TPgValue::Text(std::to_string(v.Integer));
        case TFieldValue::fvFloat: return TPgValue::Text(FloatText(v.Float));
        case TFieldValue::fvBytes: break;
    }
    // Fetch marks such a value as present without reading its bytes, so there is nothing here to
    // send.
    if (v.Deferred) throw EDatabaseError("Internal error: an unread blob cannot be stored");
    if (c.Bytea) return TPgValue::Raw(*v.Bytes);
    // Text values reach the server NUL-terminated, so one inside the value would cut off
    // everything after it.
    if (v.Bytes->find('\0') != std::string::npos)
        throw EDatabaseError("Field '" + c.Name + "' cannot hold a NUL character (only a binary column can)");
    return TPgValue::Text(*v.Bytes);
}

// A query parameter has no column to go by, so a string is sent as text and the server infers its
// type from the statement.
TPgValue ParamOf(const TVariant& v) {
    switch (v.VarType()) {
        case varNull: return {};
        case varInteger: return TPgValue::Text(std::to_string(v.AsInteger()));
        case varDouble: return TPgValue::Text(FloatText(v.AsFloat()));
        case varString: break;
    }
    std::string s = v.AsString();
    if (s.find('\0') != std::string::npos) throw EDatabaseError("A query parameter cannot hold a NUL character");
    return TPgValue::Text(std::move(s));
}

// Placeholders count from 1, so the parameter at index 0 is $1.
std::string Placeholder(size_t n) { return "$" + std::to_string(n); }

// ---- a whole table, through its primary key ----

const char* const kColumnsSql =
    "SELECT a.attname, t.typname, COALESCE(b.typname, t.typname),"
    " CASE WHEN t.typtype = 'd' THEN t.typtypmod ELSE a.atttypmod END,"
    " (SELECT array_position(i.indkey::int2[], a.attnum) FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary),"
    " c.relkind IN ('r', 'p')"
    " FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_type t ON t.oid = a.atttypid"
    " LEFT JOIN pg_type b ON b.oid = t.typbasetype AND t.typtype = 'd'"
    " WHERE a.attrelid = $1::regclass AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum";

// A cursor over one whole table or view. The key values live once in FKeys and a record carries
// only a number for them, so it keeps its identity through a refresh and through edits of its own
// key columns. When FKeyed is false, records are numbered by row instead and Post and Delete
// raise.
class TTableCursor : public TDBCursor {
public:
    TTableCursor(TPgConnection& connection, std::string table)
        : FConnection(connection), FTable(std::move(table)), FQuotedTable(QuoteIdentifier(FTable)) {
        // The quoted name travels as a value and is cast to regclass, which parses it as an
        // identifier. A table that does not exist therefore raises here, in the constructor.
        const TPgResult r = FConnection.Exec(kColumnsSql, {TPgValue::Text(FQuotedTable)}, "Cannot read the columns");
        bool isTable = false;
        // The map sorts by place, so a key declared as (b, a) ends up in FKeyColumns as b, a even
        // if a comes first in the table. Only the order of the places matters, not the number they
        // start from.
        std::map<int, size_t> keyColumns;  // by place in the key
        for (int row = 0; row < r.Rows(); ++row) {
            TPgColumn c;
            c.Name = r.Text(row, 0);
            SetType(c, r.Text(row, 1), r.Text(row, 2), std::atoi(r.Text(row, 3).c_str()));
            // The query repeats this beside each column, so any row gives the same answer. It is
            // false for a view.
            isTable = r.Text(row, 5) == "t";
            if (!r.IsNull(row, 4)) keyColumns[std::atoi(r.Text(row, 4).c_str())] = FColumns.size();
            FColumns.push_back(std::move(c));
        }
        for (const auto& [place, column] : keyColumns) FKeyColumns.push_back(column);
        // Without a primary key a record cannot be found again: such a table (or a view)
        // is read only, and its blobs are read with the rows.
        FKeyed = isTable && !FKeyColumns.empty();
    }

    void Describe(TFieldDefs& defs) override {
        for (const TPgColumn& c : FColumns) defs.Add(c.Name, c.Type, c.Size);
    }

    void Fetch(std::vector<TRecordBuffer>& records, bool deferBlobs) override {
        records.clear();
        // Reading a blob later needs a key to find its row by, so without one the request to defer
        // is dropped.
        deferBlobs = deferBlobs && FKeyed;
        std::string sql = "SELECT " + KeyList();
        for (const TPgColumn& c : FColumns) {
            const std::string name = QuoteIdentifier(c.Name);
            // A deferred blob sends only t or f for whether it has a value, so its data does not
            // travel with the rows.
            sql += deferBlobs && IsBlobType(c.Type) ? ", (" + name + " IS NOT NULL)" : ", " + name;
        }
        sql += " FROM " + FQuotedTable;
        // Without an order the server may return an updated row in another place, and records
        // would move about on Refresh.
        if (FKeyed) sql += " ORDER BY " + KeyOrder();
        const TPgResult r = FConnection.Exec(sql, {}, "Cannot read table '" + FTable + "'");
        // The table's columns start after the head made by KeyList: a two-column key takes result
        // columns 0 and 1, xmin takes 2, and first is 3. Without a key the head is a single NULL,
        // so first is 1.
        const int first = FKeyed ? static_cast<int>(FKeyColumns.size()) + 1 : 1;
        records.reserve(static_cast<size_t>(r.Rows()));
        for (int row = 0; row < r.Rows(); ++row) {
            TRecordBuffer record;
            // RememberKey also replaces the row's known versions with the one just read.
            record.Key = FKeyed ? RememberKey(r, row, 0) : row + 1;
            record.Values.reserve(FColumns.size());
            for (size_t i = 0; i < FColumns.size(); ++i) {
                const int column = first + static_cast<int>(i);
                if (deferBlobs && IsBlobType(FColumns[i].Type)) {
                    TFieldValue v;
                    // Kind and Deferred together say that there is a value whose bytes must come
                    // from ReadBlob. For f, v keeps its default state.
                    if (r.Text(row, column) == "t") {
                        v.Kind = TFieldValue::fvBytes;
                        v.Deferred = true;
                    }
                    record.Values.push_back(std::move(v));
                } else {
                    record.Values.push_back(ReadValue(r, row, column, FColumns[i]));
                }
            }
            records.push_back(std::move(record));
        }
    }

    std::shared_ptr<const std::string> ReadBlob(const TRecordBuffer& record, int column) override {
        const TPgColumn& c = FColumns.at(static_cast<size_t>(column));
        std::vector<TPgValue> params;
        // KeyMatch adds the key values first, so the version array takes the next number: $3 with
        // a two-column key.
        const std::string where = KeyMatch(record.Key, params);
        // Only from the row as this cursor read or wrote it: a value another user stored
        // since would not belong with the record's other values.
        params.push_back(TPgValue::Text(Versions(record.Key)));
        // The version test is a result column and not a condition, so that a deleted row (no rows)
        // can be told from a changed one (f).
        const std::string sql = "SELECT " + QuoteIdentifier(c.Name) + ", xmin::text = ANY (" +
                                Placeholder(params.size()) + "::text[]) FROM " + FQuotedTable + " WHERE " + where;
        const std::string context = "Cannot read field '" + c.Name + "'";
        const TPgResult r = FConnection.Exec(sql, params, context);
        if (r.Rows() == 0) throw EDatabaseError(context + ": the record was deleted by another user");
        if (r.Text(0, 1) != "t")
            throw EDatabaseError(
                context + ": the record was changed by another user since it was read (Refresh shows the new values)");
        const TFieldValue v = ReadValue(r, 0, 0, c);
        // A value without bytes gives an empty string, not a null pointer.
        return v.Bytes ? v.Bytes : std::make_shared<const std::string>();
    }

    bool CanModify() const override { return FKeyed; }

    // Writes only the columns flagged in modified. On insert the others get the database's values,
    // and on update they are left out of the statement. columns and params are filled in the same
    // order, so columns[k] belongs to the placeholder k + 1 in both statements.
    void Post(TRecordBuffer& record, const std::vector<bool>& modified, bool inserting) override {
        const std::string context = "Cannot post to table '" + FTable + "'";
        if (!FKeyed) throw EDatabaseError(context + ": it has no primary key");
        std::vector<size_t> columns;
        for (size_t i = 0; i < FColumns.size(); ++i)
            if (modified[i]) columns.push_back(i);
        std::vector<TPgValue> params;
        for (const size_t i : columns) params.push_back(ParamOf(record.Values[i], FColumns[i]));
        if (inserting) {
            std::string sql = "INSERT INTO " + FQuotedTable;
            // SQL has no form for an empty column list, so a record with nothing set needs DEFAULT
            // VALUES.
            if (columns.empty()) {
                sql += " DEFAULT VALUES";
            } else {
                std::string names, marks;
                for (size_t k = 0; k < columns.size(); ++k) {
                    names += (k ? ", " : "") + QuoteIdentifier(FColumns[columns[k]].Name);
                    marks += (k ? ", " : "") + Placeholder(k + 1);
                }
                sql += " (" + names + ") VALUES (" + marks + ")";
            }
            // The database's own values (defaults, generated keys) come back at once.
            sql += " RETURNING " + KeyList();
            for (size_t i = 0; i < FColumns.size(); ++i)
                if (!modified[i]) sql += ", " + QuoteIdentifier(FColumns[i].Name);
            const TPgResult r = FConnection.Exec(sql, params, context);
            record.Key = RememberKey(r, 0, 0);
            // Only unmodified columns were asked for, so column moves on only when one is taken.
            // With a one-column key and b modified among a, b and c, a is result column 2 and c is
            // 3.
            int column = static_cast<int>(FKeyColumns.size()) + 1;
            for (size_t i = 0; i < FColumns.size(); ++i)
                if (!modified[i]) record.Values[i] = ReadValue(r, 0, column++, FColumns[i]);
            return;
        }
        // With nothing changed there is no SET list to build, and the row keeps its version.
        if (columns.empty()) return;
        std::string sets;
        for (size_t k = 0; k < columns.size(); ++k)
            sets += (k ? ", " : "") + QuoteIdentifier(FColumns[columns[k]].Name) + " = " + Placeholder(k + 1);
        // Numbering goes on after the SET values: two changed columns and a one-column key give $1
        // and $2, then $3 for the key and $4 for the versions.
        std::string where = KeyMatch(record.Key, params);
        params.push_back(TPgValue::Text(Versions(record.Key)));
        where += " AND xmin::text = ANY (" + Placeholder(params.size()) + "::text[])";
        const TPgResult r = FConnection.Exec(
            "UPDATE " + FQuotedTable + " SET " + sets + " WHERE " + where + " RETURNING " + KeyList(), params, context);
        // No row can mean either a changed version or a missing record, so a second look by key
        // alone picks the message.
        if (r.Rows() == 0) {
            std::vector<TPgValue> keyParams;
            const std::string sql = "SELECT 1 FROM " + FQuotedTable + " WHERE " + KeyMatch(record.Key, keyParams);
            const bool exists = FConnection.Exec(sql, keyParams, context).Rows() > 0;
            throw EDatabaseError(context + (exists ? ": the record was changed by another user since it was read"
                                                   : ": the record was deleted by another user"));
        }
        // The key may itself have been edited: the record is now found by its new one.
        UpdateKey(record.Key, r, 0, 0);
    }

    void Delete(const TRecordBuffer& record) override {
        const std::string context = "Cannot delete from table '" + FTable + "'";
        if (!FKeyed) throw EDatabaseError(context + ": it has no primary key");
        std::vector<TPgValue> params;
        // params is filled while the SQL argument is being built. Exec takes it by reference, so
        // it sees the key values whichever argument is evaluated first.
        FConnection.Exec("DELETE FROM " + FQuotedTable + " WHERE " + KeyMatch(record.Key, params), params, context);
    }

private:
    // What the cursor knows of one row. A record's Key is the entry's position in FKeys plus 1.
    struct TKey {
        std::vector<std::string> Values;  // the primary key, in the server's text form
        // Row versions (transaction numbers, never reused) this cursor read or wrote since it
        // last read the row. The row still at any of them means nobody else changed it: a
        // version of ours whose transaction was rolled back leaves the row at the one before.
        std::vector<std::string> Versions;
    };
    // Bounds the version array sent with updates and blob reads: the first entry plus the 15
    // latest.
    static constexpr size_t kVersionsKept = 16;

    // The key columns and the row version: the head of every row read or returned.
    std::string KeyList() const {
        // One filler column keeps the list valid in front of the table's columns. A view could not
        // supply xmin.
        if (!FKeyed) return "NULL";
        std::string list;
        for (const size_t i : FKeyColumns) list += QuoteIdentifier(FColumns[i].Name) + "::text, ";
        return list + "xmin::text";
    }

    // Qualified, so that it names the column and not the text form of it in the list.
    std::string KeyOrder() const {
        std::string list;
        for (const size_t i : FKeyColumns)
            list += (list.empty() ? "" : ", ") + FQuotedTable + "." + QuoteIdentifier(FColumns[i].Name);
        return list;
    }

    // The record's row versions as an array literal.
    std::string Versions(int64_t key) const {
        // Builds text such as {731,745}. Versions are plain digits, so they need no quoting.
        std::string versions;
        for (const std::string& v : FKeys.at(static_cast<size_t>(key - 1)).Versions)
            versions += (versions.empty() ? "{" : ",") + v;
        return versions + "}";
    }

    // "k1 = $n AND ..." for the record's key, its values appended to params.
    std::string KeyMatch(int64_t key, std::vector<TPgValue>& params) const {
        // at() raises for a number this cursor never gave out; 0 wraps to a huge index and is
        // caught as well.
        const TKey& k = FKeys.at(static_cast<size_t>(key - 1));
        std::string where;
        for (size_t j = 0; j < FKeyColumns.size(); ++j) {
            // Added before the placeholder is made, so the size of params is already this value's
            // number, whatever the caller put there earlier.
            params.push_back(TPgValue::Text(k.Values[j]));
            where += (j ? " AND " : "") + QuoteIdentifier(FColumns[FKeyColumns[j]].Name) + " = " +
                     Placeholder(params.size());
        }
        return where;
    }

    std::vector<std::string> KeyValues(const TPgResult& r, int row, int column) const {
        std::vector<std::string> values;
        for (size_t j = 0; j < FKeyColumns.size(); ++j) values.push_back(r.Text(row, column + static_cast<int>(j)));
        return values;
    }

    // The dataset's number for a row's key: the same for the same key as long as the
    // cursor lives, so Refresh finds the record again.
    int64_t RememberKey(const TPgResult& r, int row, int column) {
        // The columns read here must be laid out as in KeyList, key values first and xmin right
        // after. A known key keeps its number but has its versions replaced, as the row was just
        // read. A new key is appended and takes the new size as its number, so the first one is 1.
        std::vector<std::string> values = KeyValues(r, row, column);
        std::string version = r.Text(row, column + static_cast<int>(FKeyColumns.size()));
        const auto it = FKeyIds.find(values);
        if (it != FKeyIds.end()) {
            FKeys[static_cast<size_t>(it->second - 1)].Versions = {std::move(version)};
            return it->second;
        }
        // values is copied here and moved into the map only afterwards; the other order would
        // store an empty key.
        FKeys.push_back({values, {std::move(version)}});
        const auto id = static_cast<int64_t>(FKeys.size());
        FKeyIds.emplace(std::move(values), id);
        return id;
    }

    // Adds the version just written to the list, where RememberKey starts the list anew.
    void UpdateKey(int64_t key, const TPgResult& r, int row, int column) {
        TKey& k = FKeys.at(static_cast<size_t>(key - 1));
        std::vector<std::string> values = KeyValues(r, row, column);
        if (values != k.Values) {
            // The map must follow an edited key, or the next Fetch would give the row a new
            // number. Plain assignment also takes over a key still mapped to a row that has since
            // been deleted, where emplace would keep the old number.
            FKeyIds.erase(k.Values);
            FKeyIds[values] = key;
            k.Values = std::move(values);
        }
        if (k.Versions.size() >= kVersionsKept) k.Versions.erase(k.Versions.begin() + 1);  // the one read stays
        k.Versions.push_back(r.Text(row, column + static_cast<int>(FKeyColumns.size())));
    }

    // Held by reference, so the connection must outlive the cursor.
    TPgConnection& FConnection;
    std::string FTable;
    std::string FQuotedTable;
    std::vector<TPgColumn> FColumns;
    // Positions in FColumns, in key order. FColumns itself is in table order, which is also the
    // order of a record's Values.
    std::vector<size_t> FKeyColumns;
    bool FKeyed = false;
    // Entries are added but not removed, because records refer to them by position.
    std::vector<TKey> FKeys;
    // Leads from key values to the record number, so that a key met before is recognised.
    std::map<std::vector<std::string>, int64_t> FKeyIds;
};

// ---- a read-only query ----

class TQueryCursor : public TDBCursor {
public:
    // A cursor over the result of any row-returning SQL. The query runs at once because its
    // columns are known only from a result.
    TQueryCursor(TPgConnection& connection, const std::string& sql, const TParams& params) : FConnection(connection) {
        std::vector<std::string> names;
        FSQL = NumberPgParameters(sql, names);
        // names is in placeholder order, so FParams[0] is the value for $1. A name without a value
        // raises before anything is sent.
        for (const std::string& name : names) FParams.push_back(ParamOf(params.ValueOf(name)));
        FPending = Run();
        const PGresult* r = FPending.Handle();
        for (int i = 0; i < FPending.Columns(); ++i) {
            TPgColumn c;
            c.Name = PQfname(r, i);
            std::string typeName, baseName;
            DescribeColumn(r, i, typeName, baseName);
            SetType(c, typeName, baseName, PQfmod(r, i));
            FColumns.push_back(std::move(c));
        }
        FHasPending = true;
    }

    void Describe(TFieldDefs& defs) override {
        for (const TPgColumn& c : FColumns) defs.Add(c.Name, c.Type, c.Size);
    }

    // Blobs of a query are always read with the rows: there is no key to read them by later.
    void Fetch(std::vector<TRecordBuffer>& records, bool) override {
        records.clear();
        // The first Fetch takes the constructor's rows instead of running the query twice. Later
        // ones run it again with the same parameter values.
        const TPgResult r = FHasPending ? std::move(FPending) : Run();
        FHasPending = false;
        // A rerun can return another number of columns, for instance when a SELECT * meets an
        // altered table, and the loop below would then not match the result. Only the number is
        // compared.
        if (r.Columns() != static_cast<int>(FColumns.size())) throw EDatabaseError("The query's columns changed");
        for (int row = 0; row < r.Rows(); ++row) {
            TRecordBuffer record;
            // This is the row's place in the current result, so after a rerun the same number may
            // stand for another row.
            record.Key = row + 1;
            for (size_t i = 0; i < FColumns.size(); ++i)
                record.Values.push_back(ReadValue(r, row, static_cast<int>(i), FColumns[i]));
            records.push_back(std::move(record));
        }
    }

    std::shared_ptr<const std::string> ReadBlob(const TRecordBuffer&, int) override {
        throw EDatabaseError("Internal error: a query keeps its blobs");
    }
    bool CanModify() const override { return false; }
    void Post(TRecordBuffer&, const std::vector<bool>&, bool) override {
        throw EDatabaseError("Cannot modify a read-only dataset");
    }
    void Delete(const TRecordBuffer&) override { throw EDatabaseError("Cannot modify a read-only dataset"); }

private:
    TPgResult Run() {
        TPgResult r = FConnection.ExecReadOnly(FSQL, FParams, "Cannot run the query");
        // A statement such as SET also succeeds but has no result set. A SELECT that finds nothing
        // still reports PGRES_TUPLES_OK and passes.
        if (PQresultStatus(r.Handle()) == PGRES_TUPLES_OK) return r;
        throw EDatabaseError("Cannot run the query: it returns no rows");
    }

    // A column read from a table has that column's declared type (a memo domain, say);
    // an expression has the type the server reports.
    void DescribeColumn(const PGresult* r, int i, std::string& typeName, std::string& baseName) {
        // The result itself names only the base type of a domain, so the declared name must be
        // looked up in the catalog. A computed column has no table and goes on to the switch.
        const Oid table = PQftable(r, i);
        if (table != InvalidOid) {
            // Runs one extra statement for each column that comes from a table. r stays valid
            // meanwhile, because FPending still owns it.
            const TPgResult t = FConnection.Exec(
                "SELECT t.typname, COALESCE(b.typname, t.typname) FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
                " LEFT JOIN pg_type b ON b.oid = t.typbasetype AND t.typtype = 'd' WHERE a.attrelid = $1::oid AND a.attnum = $2::int2",
                {TPgValue::Text(std::to_string(table)), TPgValue::Text(std::to_string(PQftablecol(r, i)))},
                "Cannot read the query's columns");
            if (t.Rows() == 1) {
                typeName = t.Text(0, 0);
                baseName = t.Text(0, 1);
                return;
            }
        }
        // These are the fixed numbers of the server's built-in types. Any type not listed, such as
        // a date, is handled as text.
        switch (PQftype(r, i)) {
            case 17: baseName = "bytea"; break;
            case 20: baseName = "int8"; break;
            case 21: baseName = "int2"; break;
            case 23: baseName = "int4"; break;
            case 26: baseName = "oid"; break;
            case 700: baseName = "float4"; break;
            case 701: baseName = "float8"; break;
            case 1700: baseName = "numeric"; break;
            case 1043: baseName = "varchar"; break;
            default: baseName = "text"; break;
        }
        typeName = baseName;
    }

    TPgConnection& FConnection;
    std::string FSQL;
    std::vector<TPgValue> FParams;
    std::vector<TPgColumn> FColumns;
    TPgResult FPending;
    // Tells a first result not yet taken from one that Fetch has already moved out of FPending.
    bool FHasPending = false;
};

}  // namespace

// ---- TPgDataSet ----

std::unique_ptr<TDBCursor> TPgDataSet::TableCursor(TPgConnection& connection, const std::string& table) {
    return std::make_unique<TTableCursor>(connection, table);
}

std::unique_ptr<TDBCursor> TPgDataSet::QueryCursor(TPgConnection& connection, const std::string& sql,
                                                   const TParams& params) {
    return std::make_unique<TQueryCursor>(connection, sql, params);
}

// ---- parameters ----

namespace {

// The cast is needed because isalpha and isalnum are undefined for negative values, which is what
// bytes above 127 are where char is signed.
bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// Goes through the SQL once and copies strings, quoted names and comments unchanged, so a colon
// inside them is not taken for a parameter. Each :name becomes a number and a repeated name reuses
// its own: a = :x OR b = :y OR c = :x becomes a = $1 OR b = $2 OR c = $1, with names holding x and
// y. Names are compared with case.
std::string NumberPgParameters(const std::string& sql, std::vector<std::string>& names) {
    names.clear();
    std::string out;
    out.reserve(sql.size());
    const size_t n = sql.size();
    size_t i = 0;
    // Copies up to and including the end marker (or to the end of the text).
    const auto copyThrough = [&](size_t end, size_t markerLength) {
        // npos is tested before the addition, which would wrap it round to a small number. The min
        // cuts off an end that stepped past the text.
        end = end == std::string::npos ? n : std::min(n, end + markerLength);
        out.append(sql, i, end - i);
        i = end;
    };
    while (i < n) {
        const char c = sql[i];
        const char next = i + 1 < n ? sql[i + 1] : '\0';
        if (c == '\'' || c == '"') {
            // E'...' strings take backslash escapes; elsewhere a doubled quote is one.
            const bool escapes =
                c == '\'' && i > 0 && (sql[i - 1] == 'E' || sql[i - 1] == 'e') && (i < 2 || !IsNameChar(sql[i - 2]));
            // The E counts only when it stands alone: in LIKE'a' it ends a word, so backslashes
            // are plain there. Without a closing quote j reaches n, or n + 1 after a final
            // backslash, and copyThrough stops at the end of the text.
            size_t j = i + 1;
            while (j < n) {
                if (escapes && sql[j] == '\\') j += 2;
                else if (sql[j] == c && j + 1 < n && sql[j + 1] == c) j += 2;
                else if (sql[j] == c) break;
                else ++j;
            }
            copyThrough(j, 1);
        } else if (c == '-' && next == '-') {
            // A comment on the last line may have no newline; find then returns npos and the rest
            // is copied.
            copyThrough(sql.find('\n', i), 1);
        } else if (c == '/' && next == '*') {
            int depth = 0;  // comments nest
            size_t j = i;
            while (j < n) {
                if (sql.compare(j, 2, "/*") == 0) {
                    ++depth;
                    j += 2;
                } else if (sql.compare(j, 2, "*/") == 0) {
                    j += 2;
                    if (--depth == 0) break;
                } else ++j;
            }
            // j is already past the comment, so its last character is passed as a marker of length
            // 1.
            copyThrough(j - 1, 1);
        } else if (c == '$' && (next == '$' || IsNameStart(next))) {
            size_t j = i + 1;
            while (j < n && IsNameChar(sql[j])) ++j;
            if (j < n && sql[j] == '$') {  // $tag$ ... $tag$
                // For $fn$ the tag is those four characters and for $$ just two. The search for
                // the closing one starts behind the opening one, which would otherwise match
                // itself.
                const std::string tag = sql.substr(i, j - i + 1);
                copyThrough(sql.find(tag, j + 1), tag.size());
            } else {
                // With no second dollar sign this is not a quoted string, so only the sign and the
                // name are copied and scanning goes on after them.
                copyThrough(j - 1, 1);
            }
        } else if (c == '$' && std::isdigit(static_cast<unsigned char>(next))) {
            // A number written by hand would clash with the numbers given out here.
            throw EDatabaseError("Query parameters must be named (:name)");
        } else if (c == ':' && next == ':') {
            // Takes both colons of a cast together; otherwise the second one in x::text would
            // start a parameter named text.
            copyThrough(i + 1, 1);
        } else if (c == ':' && IsNameStart(next)) {
            size_t j = i + 1;
            while (j < n && IsNameChar(sql[j])) ++j;
            const std::string name = sql.substr(i + 1, j - i - 1);
            // For a new name find returns the end, which makes number one more than the size, the
            // very place push_back then fills: with x and y known, z gets 3.
            size_t number = std::find(names.begin(), names.end(), name) - names.begin() + 1;
            if (number > names.size()) names.push_back(name);
            out += Placeholder(number);
            i = j;
        } else {
            // A colon not followed by a name also lands here, so an array slice such as a[1:2] is
            // left alone.
            out += c;
            ++i;
        }
    }
    return out;
}

}  // namespace vcl
