#include "DbServerRewrite.h"

#include <algorithm>

#include "Text.h"
#include "vcldb/SqlNames_p.h"

namespace brevix::cli {

namespace {

using vcl::QuoteIdentifier;

// The largest value the extension handles: what a bytea holds.
constexpr int64_t kServerValueCeiling = int64_t{1} << 30;

// The single primary-key column rows are named by; empty when there is not exactly one.
std::string KeyColumn(DbStore& store, const std::string& table) {
    std::string key;
    int count = 0;
    for (const DbColumn& column : store.Columns(table))
        if (column.PrimaryKey) {
            key = column.Name;
            ++count;
        }
    return count == 1 ? key : std::string();
}

bool ToInt(const std::string& text, int64_t& value) {
    try {
        size_t used = 0;
        value = std::stoll(text, &used);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool ServerCanRewrite(DbStore& store, const std::string& table, int32_t key, std::string& why) {
    why.clear();
    if (key != 0) return false;
    const DbStore::Extension extension = store.BrevixExtension();
    if (!extension.Available) return false;
    if (KeyColumn(store, table).empty()) return false;
    if (extension.Version.empty()) {
        why = "the brevix extension is not installed in this database; rewriting through the tool";
        return false;
    }
    if (extension.Version != BREVIX_VERSION) {
        why = "the database's brevix extension is version " + Printable(extension.Version) + ", not " + BREVIX_VERSION +
              "; rewriting through the tool";
        return false;
    }
    return true;
}

RewriteCounts RewriteOnServer(DbStore& store, const std::string& table, const std::string& column,
                              ServerRewriteKind kind, TCodingMethod method, TCompressionLevel level, bool recompress,
                              int64_t maxSize) {
    const DbStore::Extension extension = store.BrevixExtension();
    const std::string fn = extension.Schema + ".brevix_";
    const std::string t = QuoteIdentifier(table);
    const std::string c = QuoteIdentifier(column);
    const std::string k = QuoteIdentifier(KeyColumn(store, table));
    // For this transaction only: no key of the session's (the tool has none), and the
    // tool's limit on a plain value.
    store.ServerRow("SELECT set_config('brevix.key', '', true), set_config('brevix.max_value_size', $1, true)",
                    {std::to_string(std::min(maxSize, kServerValueCeiling))});

    // Every row locked in key order, as the tool's own rewrite locks them one by one; the
    // recoded values computed once and both written and counted.
    // A value already in the method (and open, as the tool has no key) stays as it is unless
    // a recompression was asked for; it is still expanded, so that damage ends the run. The
    // AND expands it only when it stays, the ELSE only when it does not: once either way.
    const std::string recode =
        kind == ServerRewriteKind::Compress
            ? "CASE WHEN NOT $3::boolean AND $1 <> 'none' AND (" + fn + "info(before)).header AND (" + fn +
                  "info(before)).method = $1 AND NOT (" + fn + "info(before)).locked AND octet_length(" + fn +
                  "expand(before)) >= 0 THEN before ELSE " + fn + "compress(" + fn + "expand(before), $1, $2) END"
            : fn + "expand(before)";
    std::string sql = "WITH old AS (SELECT " + k + " AS k, " + c + " AS before FROM " + t + " ORDER BY " + k +
                      " FOR UPDATE), new AS (SELECT k, before, " + recode +
                      " AS after FROM old WHERE before IS NOT NULL), written AS (UPDATE " + t + " SET " + c +
                      " = new.after FROM new WHERE " + t + "." + k +
                      " = new.k AND new.after <> new.before), counted AS (SELECT k, before, after, ";
    std::vector<std::string> params;
    if (kind == ServerRewriteKind::Compress) {
        // Left plain: a method that cannot shrink a value stores it, with a header only
        // when there is a key. Such a value counts as neither compressed nor already so.
        sql += "$1 <> 'none' AND (NOT (" + fn + "info(after)).header OR (" + fn +
               "info(after)).method = 'none') AS kept, false AS lookalike FROM new)";
        params = {kMethods[method].TypedName, kLevels[level].TypedName, recompress ? "true" : "false"};
    } else {
        // Stored without a header, a plain value that begins like a stored one would not
        // read back as itself.
        sql += "false AS kept, after <> before AND (" + fn + "info(after)).header AS lookalike FROM new)";
    }
    sql +=
        " SELECT count(*) FILTER (WHERE kept)::text, count(*) FILTER (WHERE NOT kept AND after = before)::text,"
        " count(*) FILTER (WHERE NOT kept AND after <> before)::text, (array_agg(k::text ORDER BY k) FILTER (WHERE lookalike))[1]"
        " FROM counted";
    const std::vector<std::string> row = store.ServerRow(sql, params);
    RewriteCounts counts;
    if (row.size() < 4 || !ToInt(row[0], counts.KeptPlain) || !ToInt(row[1], counts.Already) ||
        !ToInt(row[2], counts.Changed))
        throw vcl::Exception("the server's rewrite did not say what it did");
    if (!row[3].empty())
        throw vcl::Exception("row " + Printable(row[3]) +
                             ": the plain value begins like compressed data and would not read back as itself");
    return counts;
}

}  // namespace brevix::cli
