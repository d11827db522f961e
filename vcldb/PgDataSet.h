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
// other user's values).
#pragma once

#include <memory>
#include <string>

#include "vcldb/DBDataSet.h"
#include "vcldb/Export.h"
#include "vcldb/Params.h"

namespace vcl {

class TPgConnection;

class VCLDB_API TPgDataSet : public TDBDataSet {
public:
    VCL_CLASS_INFO
    using TDBDataSet::TDBDataSet;

    TPgConnection* Connection() const;
    // Refused while open. Opening the dataset connects the connection when needed.
    void SetConnection(TPgConnection* connection);

protected:
    TPgConnection& CheckedConnection() const;
};

class VCLDB_API TPgTable : public TPgDataSet {
public:
    VCL_CLASS_INFO
    using TPgDataSet::TPgDataSet;
    const std::string& TableName() const { return FTableName; }
    // Refused while open.
    void SetTableName(const std::string& name);

protected:
    std::unique_ptr<TDBCursor> CreateCursor() override;

private:
    std::string FTableName;
};

class VCLDB_API TPgQuery : public TPgDataSet {
public:
    VCL_CLASS_INFO
    using TPgDataSet::TPgDataSet;
    // One statement that changes nothing; values are given as named parameters (:name),
    // never as text.
    const std::string& SQL() const { return FSQL; }
    void SetSQL(const std::string& sql);
    TParam& ParamByName(const std::string& name) { return FParams.ParamByName(name); }
    bool CanModify() const override { return false; }

protected:
    std::unique_ptr<TDBCursor> CreateCursor() override;

private:
    std::string FSQL;
    TParams FParams;
};

// The query text with each :name turned into $n, outside quotes and comments; names
// holds the name for each n. "::" (a cast) is left alone.
VCLDB_API std::string NumberPgParameters(const std::string& sql, std::vector<std::string>& names);

}  // namespace vcl
