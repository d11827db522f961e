/*
 * Opens, configures and closes one SQLite handle, and runs plain statements and transactions on
 * it. The setters only store options, which DoConnect applies when it opens the file; apart from
 * the busy timeout they refuse to work on an open connection. FHandle is the state the methods
 * share: null means not connected, and DoConnect leaves it null whenever it fails. Whether a
 * transaction is active is asked of SQLite each time rather than remembered. Failures are raised
 * as EDatabaseError.
 */
#include "vcldb/SQLiteConnection.h"

#include <sqlite3.h>

#include <algorithm>

#include "vcldb/SQLiteDataSet.h"
#include "vcldb/SQLiteStatement_p.h"

namespace vcl {

TSQLiteConnection::TSQLiteConnection(TComponent* owner) : TDBConnection(owner) {}

TSQLiteConnection::~TSQLiteConnection() {
    DetachDataSets();
    sqlite3_close_v2(FHandle);
}

// SQLite keeps only the latest error of a handle, so call this right after the failed call, before
// another call on the same handle replaces the message.
void TSQLiteConnection::RaiseError(const std::string& context) const {
    const std::string message = FHandle != nullptr ? sqlite3_errmsg(FHandle) : "not connected";
    throw EDatabaseError(context + ": " + message);
}

void TSQLiteConnection::SetDatabaseName(const std::string& name) {
    if (name == FDatabaseName) return;
    if (Connected()) throw EDatabaseError("Cannot change the database of an open connection");
    FDatabaseName = name;
}

void TSQLiteConnection::SetReadOnly(bool value) {
    if (Connected()) throw EDatabaseError("Cannot change the access of an open connection");
    FReadOnly = value;
}

void TSQLiteConnection::SetWALMode(bool value) {
    if (Connected()) throw EDatabaseError("Cannot change the journal mode of an open connection");
    FWALMode = value;
}

void TSQLiteConnection::SetBusyTimeout(int milliseconds) {
    // A negative time becomes 0, which means no waiting at all. An open connection takes the new
    // value at once.
    FBusyTimeout = std::max(0, milliseconds);
    if (FHandle != nullptr) sqlite3_busy_timeout(FHandle, FBusyTimeout);
}

void TSQLiteConnection::SetMaxValueSize(int64_t bytes) {
    if (Connected()) throw EDatabaseError("Cannot change the value size limit of an open connection");
    FMaxValueSize = std::max<int64_t>(0, bytes);
}

void TSQLiteConnection::DoConnect() {
    if (FDatabaseName.empty()) throw EDatabaseError("No database file given (DatabaseName is empty)");
    const std::string context = "Cannot open database '" + FDatabaseName + "'";
    // The message arrives as a std::string, copied from SQLite's own buffer before the close frees
    // that buffer. Clearing FHandle makes Connected() false again.
    const auto failed = [&](const std::string& message) {
        sqlite3_close_v2(FHandle);
        FHandle = nullptr;
        throw EDatabaseError(context + ": " + message);
    };
    // NOMUTEX turns off SQLite's locking of the handle, so two threads must not use this
    // connection at the same time.
    const int flags =
        (FReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(FDatabaseName.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and must be
        // closed; it is null only when memory ran out.
        const std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close_v2(db);
        throw EDatabaseError(context + ": " + message);
    }
    FHandle = db;
    sqlite3_extended_result_codes(db, 0);
    // A record is read whole; a damaged file must not make it claim gigabytes.
    if (FMaxValueSize > 0)
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, static_cast<int>(std::min<int64_t>(FMaxValueSize, INT32_MAX)));
    // Set before the first read below, so that a file locked by another connection is waited for
    // while opening too.
    sqlite3_busy_timeout(db, FBusyTimeout);
    // SQLite reads the file lazily: look at the schema now so that a file that is not a
    // database fails here, with its name, and not at some later statement.
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK)
        failed(sqlite3_errmsg(db));
    // A database that cannot use WAL, such as one in memory, keeps its own mode without an error.
    if (FWALMode && !FReadOnly && sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        failed(sqlite3_errmsg(db));
}

void TSQLiteConnection::DoDisconnect() {
    // With statements still unfinalized, sqlite3_close_v2 puts off the real close until the last
    // of them is finalized.
    sqlite3_close_v2(FHandle);
    FHandle = nullptr;
}

void TSQLiteConnection::ExecSQL(const std::string& sql) {
    CheckConnected();
    char* error = nullptr;
    if (sqlite3_exec(FHandle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // sqlite3_exec allocates the error text; it is copied first and then freed, as the throw
        // leaves the function.
        const std::string message = error != nullptr ? error : sqlite3_errmsg(FHandle);
        sqlite3_free(error);
        throw EDatabaseError("Statement failed: " + message);
    }
}

void TSQLiteConnection::StartTransaction() {
    if (InTransaction()) throw EDatabaseError("A transaction is already active");
    ExecSQL("BEGIN");
}

void TSQLiteConnection::Commit() {
    if (!InTransaction()) throw EDatabaseError("No transaction is active");
    ExecSQL("COMMIT");
}

void TSQLiteConnection::Rollback() {
    if (!InTransaction()) throw EDatabaseError("No transaction is active");
    ExecSQL("ROLLBACK");
}

// SQLite turns autocommit off from BEGIN until COMMIT or ROLLBACK. Asking it also covers a
// transaction begun through ExecSQL, and one that SQLite rolled back by itself after an error.
bool TSQLiteConnection::InTransaction() const { return FHandle != nullptr && sqlite3_get_autocommit(FHandle) == 0; }

}  // namespace vcl
