// PostgreSQL datasets: a whole table, edited through its primary key, and a read-only
// query with named parameters.
//
// Column types come from the declared type. bytea is a blob; a memo, formatted memo,
// picture or typed binary column is declared with a domain over bytea of that name
// (CREATE DOMAIN memo AS bytea; likewise fmtmemo, graphic, typedbinary), so the column's
// type says what it holds, as on SQLite. Integers (smallint, integer, bigint) are integer
// fields, real, double precision and numeric float fields, everything else strings in
// the server's text form.
//
// A post changes the record only if nobody changed it since it was read; otherwise it is
// refused with an EDatabaseError and the edit stays pending (Cancel and Refresh show the
// other user's values). Likewise a blob, read when first asked for, comes only from the row
// as the dataset read it: if another user changed the record since, the read is refused
// with an EDatabaseError rather than shown beside values of the older record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcldb/DBTableQuery.h"
#include "vcldb/Export.h"
#include "vcldb/PgConnection.h"

namespace vcl {

class VCLDB_API TPgDataSet : public TDBDataSetOf<TPgConnection> {
public:
    VCL_CLASS_INFO
    using TDBDataSetOf::TDBDataSetOf;

protected:
    static std::unique_ptr<TDBCursor> TableCursor(TPgConnection& connection, const std::string& table);
    static std::unique_ptr<TDBCursor> QueryCursor(TPgConnection& connection, const std::string& sql,
                                                  const TParams& params);
};

class VCLDB_API TPgTable : public TDBTableOf<TPgDataSet> {
public:
    VCL_CLASS_INFO
    using TDBTableOf::TDBTableOf;
};

class VCLDB_API TPgQuery : public TDBQueryOf<TPgDataSet> {
public:
    VCL_CLASS_INFO
    using TDBQueryOf::TDBQueryOf;
};

// The query text with each :name turned into $n, outside quotes and comments; names
// holds the name for each n. "::" (a cast) is left alone.
VCLDB_API std::string NumberPgParameters(const std::string& sql, std::vector<std::string>& names);

}  // namespace vcl
