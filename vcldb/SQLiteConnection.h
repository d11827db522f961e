// A connection to one SQLite database file.
#pragma once

#include <string>
#include <vector>

#include "vcldb/DBConnection.h"
#include "vcldb/Export.h"

struct sqlite3;

namespace vcl {

class VCLDB_API TSQLiteConnection : public TDBConnection {
public:
    VCL_CLASS_INFO
    explicit TSQLiteConnection(TComponent* owner);
    ~TSQLiteConnection() override;

    // The database file's path (created when missing, unless ReadOnly).
    const std::string& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const std::string& name);
    bool Connected() const override { return FHandle != nullptr; }

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Write-ahead logging, so readers on other connections do not wait for a writer.
    bool WALMode() const { return FWALMode; }
    void SetWALMode(bool value);
    // Milliseconds to wait for another connection's lock before a statement fails.
    int BusyTimeout() const { return FBusyTimeout; }
    void SetBusyTimeout(int milliseconds);
    // The most memory, in bytes, that one text or blob value may take (and so what a
    // damaged file claiming a huge record can make a read allocate); 0 is SQLite's own
    // limit.
    int64_t MaxValueSize() const { return FMaxValueSize; }
    void SetMaxValueSize(int64_t bytes);

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;

    void ExecSQL(const std::string& sql) override;

    sqlite3* Handle() const { return FHandle; }
    // Raises EDatabaseError with the database's message for a failed call.
    [[noreturn]] void RaiseError(const std::string& context) const;

protected:
    void DoConnect() override;
    void DoDisconnect() override;

private:
    sqlite3* FHandle = nullptr;
    std::string FDatabaseName;
    bool FReadOnly = false;
    bool FWALMode = true;
    int FBusyTimeout = 5000;
    int64_t FMaxValueSize = int64_t{256} << 20;
};

}  // namespace vcl
