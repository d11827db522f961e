// A connection to a PostgreSQL server, for databases that many machines share.
#pragma once

#include <string>
#include <vector>

#include "vcldb/DBConnection.h"
#include "vcldb/Export.h"

struct pg_conn;
struct pg_result;

namespace vcl {

// A value sent apart from a statement's text: NULL, text the server reads as the type the
// statement needs, or the raw bytes of a bytea.
struct VCLDB_API TPgValue {
    bool Null = true;
    bool Binary = false;
    std::string Bytes;
    static TPgValue Text(std::string text) { return {false, false, std::move(text)}; }
    static TPgValue Raw(std::string bytes) { return {false, true, std::move(bytes)}; }
};

// The rows of one statement, in text form (bytea as the server escapes it).
class VCLDB_API TPgResult {
public:
    explicit TPgResult(pg_result* result = nullptr) : FResult(result) {}
    ~TPgResult();
    TPgResult(TPgResult&& other) noexcept : FResult(other.FResult) { other.FResult = nullptr; }
    TPgResult& operator=(TPgResult&& other) noexcept;
    TPgResult(const TPgResult&) = delete;
    TPgResult& operator=(const TPgResult&) = delete;

    pg_result* Handle() const { return FResult; }
    int Rows() const;
    int Columns() const;
    bool IsNull(int row, int column) const;
    std::string Text(int row, int column) const;
    // A bytea value's bytes.
    std::string Bytes(int row, int column) const;

private:
    pg_result* FResult;
};

class VCLDB_API TPgConnection : public TDBConnection {
public:
    VCL_CLASS_INFO
    explicit TPgConnection(TComponent* owner);
    ~TPgConnection() override;

    // Where the server is: "host=... dbname=..." or a postgresql:// URI, as libpq reads
    // them. A password in it is used but never stored in a form file: keep it in the
    // password file (~/.pgpass) instead.
    const std::string& ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const std::string& value);
    // The connection string without its password, as form files hold it.
    std::string StoredConnectionString() const;
    bool Connected() const override { return FHandle != nullptr; }

    void StartTransaction() override;
    void Commit() override;
    void Rollback() override;
    bool InTransaction() const override;
    // Runs the SQL as given, even several statements.
    void ExecSQL(const std::string& sql) override;

    // One statement with its values as parameters. Inside a transaction a failed
    // statement leaves the transaction usable, as it was before the statement.
    TPgResult Exec(const std::string& sql, const std::vector<TPgValue>& params, const std::string& context);
    // The same, refused by the server if it would change anything.
    TPgResult ExecReadOnly(const std::string& sql, const std::vector<TPgValue>& params, const std::string& context);

protected:
    void DoConnect() override;
    void DoDisconnect() override;
    void CodePageChanged() override;

private:
    TPgResult Run(const std::string& sql, const std::vector<TPgValue>& params, const std::string& context,
                  bool inTransaction);
    void RunControl(const char* sql, const std::string& context, bool inTransaction);
    void Reconnect();
    void SetClientEncoding();
    [[noreturn]] void RaiseLost(const std::string& context, bool inTransaction);

    pg_conn* FHandle = nullptr;
    bool FBroken = false;  // a statement found the server gone
    std::string FConnectionString;
};

}  // namespace vcl
