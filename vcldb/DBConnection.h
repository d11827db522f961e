// What every database connection does for its datasets: connecting (also from form
// files), the code page of text, transactions, and closing the datasets that use it.
#pragma once

#include <string>
#include <vector>

#include "vcl/Component.h"
#include "vcldb/DBTypes.h"
#include "vcldb/Export.h"

namespace vcl {

class TDBDataSet;

class VCLDB_API TDBConnection : public TComponent {
public:
    VCL_CLASS_INFO
    explicit TDBConnection(TComponent* owner);
    ~TDBConnection() override;

    virtual bool Connected() const = 0;
    // While a form file is read, connecting waits for Loaded (after every other property).
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    // Closes every dataset of the connection first.
    void Close() { SetConnected(false); }

    // Code page of text in the database: 1252 (default) or 65001 (UTF-8).
    int CodePage() const { return FCodePage; }
    void SetCodePage(int codePage);

    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;

    // Runs the application's own SQL (schema set-up, say); values belong in parameters
    // of a query, never in this text.
    virtual void ExecSQL(const std::string& sql) = 0;

    void CheckConnected() const;

protected:
    void Loaded() override;
    virtual void DoConnect() = 0;
    virtual void DoDisconnect() = 0;
    // The code page changed (the connection may be open).
    virtual void CodePageChanged() {}
    // Closes and forgets every dataset; a back end calls it before its handle goes.
    void DetachDataSets();

private:
    friend class TDBDataSet;
    void AddDataSet(TDBDataSet* dataSet);
    void RemoveDataSet(TDBDataSet* dataSet);

    std::vector<TDBDataSet*> FDataSets;
    int FCodePage = 1252;
    bool FStreamedConnected = false;
};

}  // namespace vcl
