// A connection to one SQLite database file.
#pragma once

#include <string>
#include <vector>

#include "vcl/Component.h"
#include "vcldb/DBTypes.h"
#include "vcldb/Export.h"

struct sqlite3;

namespace vcl {

class TSQLiteDataSet;

class VCLDB_API TSQLiteConnection : public TComponent {
public:
    VCL_CLASS_INFO
    explicit TSQLiteConnection(TComponent* owner);
    ~TSQLiteConnection() override;

    // The database file's path (created when missing, unless ReadOnly).
    const std::string& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const std::string& name);
    bool Connected() const { return FHandle != nullptr; }
    // While a form file is read, connecting waits for Loaded (after every other property).
    void SetConnected(bool value);
    void Open() { SetConnected(true); }
    // Closes every dataset of the connection first.
    void Close() { SetConnected(false); }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Write-ahead logging, so readers on other connections do not wait for a writer.
    bool WALMode() const { return FWALMode; }
    void SetWALMode(bool value);
    // Milliseconds to wait for another connection's lock before a statement fails.
    int BusyTimeout() const { return FBusyTimeout; }
    void SetBusyTimeout(int milliseconds);
    // Code page of text in the database: 1252 (default) or 65001 (UTF-8).
    int CodePage() const { return FCodePage; }
    void SetCodePage(int codePage);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs the application's own SQL (schema set-up, say); values belong in parameters
    // of a query, never in this text.
    void ExecSQL(const std::string& sql);

    sqlite3* Handle() const { return FHandle; }
    // Raises EDatabaseError with the database's message for a failed call.
    [[noreturn]] void RaiseError(const std::string& context) const;
    void CheckConnected() const;

protected:
    void Loaded() override;

private:
    friend class TSQLiteDataSet;
    void AddDataSet(TSQLiteDataSet* dataSet);
    void RemoveDataSet(TSQLiteDataSet* dataSet);
    void Connect();
    void Disconnect();

    sqlite3* FHandle = nullptr;
    std::string FDatabaseName;
    std::vector<TSQLiteDataSet*> FDataSets;
    bool FReadOnly = false;
    bool FWALMode = true;
    int FBusyTimeout = 5000;
    int FCodePage = 1252;
    bool FStreamedConnected = false;
};

}  // namespace vcl
