// SQLite datasets: a whole table, edited through its rowid, and a read-only query with
// named parameters.
#pragma once

#include <memory>
#include <string>

#include "vcldb/DBDataSet.h"
#include "vcldb/Export.h"
#include "vcldb/Params.h"

namespace vcl {

class TSQLiteConnection;

class VCLDB_API TSQLiteDataSet : public TDBDataSet {
public:
    VCL_CLASS_INFO
    using TDBDataSet::TDBDataSet;

    TSQLiteConnection* Connection() const;
    // Refused while open. Opening the dataset connects the connection when needed.
    void SetConnection(TSQLiteConnection* connection);

protected:
    TSQLiteConnection& CheckedConnection() const;
};

class VCLDB_API TSQLiteTable : public TSQLiteDataSet {
public:
    VCL_CLASS_INFO
    using TSQLiteDataSet::TSQLiteDataSet;
    const std::string& TableName() const { return FTableName; }
    // Refused while open.
    void SetTableName(const std::string& name);

protected:
    std::unique_ptr<TDBCursor> CreateCursor() override;

private:
    std::string FTableName;
};

class VCLDB_API TSQLiteQuery : public TSQLiteDataSet {
public:
    VCL_CLASS_INFO
    using TSQLiteDataSet::TSQLiteDataSet;
    // One SELECT statement; values are given as named parameters (:name), never as text.
    const std::string& SQL() const { return FSQL; }
    void SetSQL(const std::string& sql);
    // The parameter of that name (without the colon), made on first use.
    TParam& ParamByName(const std::string& name) { return FParams.ParamByName(name); }
    bool CanModify() const override { return false; }

protected:
    std::unique_ptr<TDBCursor> CreateCursor() override;

private:
    std::string FSQL;
    TParams FParams;
};

}  // namespace vcl
