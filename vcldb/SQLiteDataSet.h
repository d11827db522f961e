// SQLite datasets: a whole table, edited through its rowid, and a read-only query with
// named parameters.
#pragma once

#include <memory>
#include <string>

#include "vcldb/DBTableQuery.h"
#include "vcldb/Export.h"
#include "vcldb/SQLiteConnection.h"

namespace vcl {

class VCLDB_API TSQLiteDataSet : public TDBDataSetOf<TSQLiteConnection> {
public:
    VCL_CLASS_INFO
    using TDBDataSetOf::TDBDataSetOf;

protected:
    static std::unique_ptr<TDBCursor> TableCursor(TSQLiteConnection& connection, const std::string& table);
    static std::unique_ptr<TDBCursor> QueryCursor(TSQLiteConnection& connection, const std::string& sql,
                                                  const TParams& params);
};

class VCLDB_API TSQLiteTable : public TDBTableOf<TSQLiteDataSet> {
public:
    VCL_CLASS_INFO
    using TDBTableOf::TDBTableOf;
};

// One SELECT statement.
class VCLDB_API TSQLiteQuery : public TDBQueryOf<TSQLiteDataSet> {
public:
    VCL_CLASS_INFO
    using TDBQueryOf::TDBQueryOf;
};

}  // namespace vcl
