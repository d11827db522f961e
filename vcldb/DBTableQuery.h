// What every back end's datasets share, written once over the back end's types: the
// dataset bound to its own kind of connection, a whole table and a read-only query.
//
// A back end's dataset class derives from TDBDataSetOf<its connection> and gives two
// protected static cursor factories, which TDBTableOf and TDBQueryOf call:
//   static std::unique_ptr<TDBCursor> TableCursor(Connection&, const std::string& table);
//   static std::unique_ptr<TDBCursor> QueryCursor(Connection&, const std::string& sql, const TParams&);
#pragma once

#include <memory>
#include <string>

#include "vcldb/DBDataSet.h"
#include "vcldb/Export.h"
#include "vcldb/Params.h"

namespace vcl {

template <class TConnectionType>
class VCLDB_API TDBDataSetOf : public TDBDataSet {
public:
    using TDBDataSet::TDBDataSet;

    TConnectionType* Connection() const { return static_cast<TConnectionType*>(DBConnection()); }
    // Refused while open. Opening the dataset connects the connection when needed.
    void SetConnection(TConnectionType* connection) { SetDBConnection(connection); }

protected:
    TConnectionType& CheckedConnection() const {
        return static_cast<TConnectionType&>(TDBDataSet::CheckedConnection());
    }
};

template <class TBackEndDataSet>
class VCLDB_API TDBTableOf : public TBackEndDataSet {
public:
    using TBackEndDataSet::TBackEndDataSet;
    const std::string& TableName() const { return FTableName; }
    // Refused while open.
    void SetTableName(const std::string& name) {
        this->CheckInactive();
        FTableName = name;
    }

protected:
    std::unique_ptr<TDBCursor> CreateCursor() override {
        auto& connection = this->CheckedConnection();
        if (FTableName.empty()) throw EDatabaseError("No table name given");
        try {
            return TBackEndDataSet::TableCursor(connection, FTableName);
        } catch (const EDatabaseError& e) {
            throw EDatabaseError("Cannot open table '" + FTableName + "': " + e.Message());
        }
    }

private:
    std::string FTableName;
};

template <class TBackEndDataSet>
class VCLDB_API TDBQueryOf : public TBackEndDataSet {
public:
    using TBackEndDataSet::TBackEndDataSet;
    // One statement that changes nothing; values are given as named parameters (:name),
    // never as text.
    const std::string& SQL() const { return FSQL; }
    void SetSQL(const std::string& sql) {
        this->CheckInactive();
        FSQL = sql;
    }
    // The parameter of that name (without the colon), made on first use.
    TParam& ParamByName(const std::string& name) { return FParams.ParamByName(name); }
    bool CanModify() const override { return false; }

protected:
    std::unique_ptr<TDBCursor> CreateCursor() override {
        auto& connection = this->CheckedConnection();
        if (FSQL.empty()) throw EDatabaseError("No SQL statement given");
        return TBackEndDataSet::QueryCursor(connection, FSQL, FParams);
    }

private:
    std::string FSQL;
    TParams FParams;
};

}  // namespace vcl
