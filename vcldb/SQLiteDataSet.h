// SQLite datasets: a whole table, edited through its rowid, and a read-only query with
// named parameters.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "vcldb/DBDataSet.h"
#include "vcldb/Export.h"
#include "vcldb/Variant.h"

namespace vcl {

class TSQLiteConnection;

class VCLDB_API TSQLiteDataSet : public TDBDataSet {
public:
    VCL_CLASS_INFO
    explicit TSQLiteDataSet(TComponent* owner);
    ~TSQLiteDataSet() override;

    TSQLiteConnection* Connection() const { return FConnection; }
    // Refused while open. Opening the dataset connects the connection when needed.
    void SetConnection(TSQLiteConnection* connection);
    int CodePage() const override;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    TSQLiteConnection& CheckedConnection() const;

private:
    friend class TSQLiteConnection;
    void ConnectionClosing();
    void ConnectionGone();
    TSQLiteConnection* FConnection = nullptr;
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

class VCLDB_API TParam {
public:
    const TVariant& Value() const { return FValue; }
    void SetValue(const TVariant& value) { FValue = value; FBound = true; }
    void SetAsString(const std::string& value) { SetValue(TVariant(value)); }
    void SetAsInteger(int64_t value) { SetValue(TVariant(value)); }
    void SetAsFloat(double value) { SetValue(TVariant(value)); }
    // NULL, but set.
    void Clear() { SetValue(TVariant()); }
    bool Bound() const { return FBound; }

private:
    TVariant FValue;
    bool FBound = false;
};

class VCLDB_API TSQLiteQuery : public TSQLiteDataSet {
public:
    VCL_CLASS_INFO
    using TSQLiteDataSet::TSQLiteDataSet;
    // One SELECT statement; values are given as named parameters (:name), never as text.
    const std::string& SQL() const { return FSQL; }
    void SetSQL(const std::string& sql);
    // The parameter of that name (without the colon), made on first use.
    TParam& ParamByName(const std::string& name);
    bool CanModify() const override { return false; }

protected:
    std::unique_ptr<TDBCursor> CreateCursor() override;

private:
    std::string FSQL;
    std::map<std::string, TParam> FParams;
};

}  // namespace vcl
