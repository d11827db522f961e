/*
 * Prepares one SQL statement on a connected TSQLiteConnection, steps through its rows and
 * finalizes it on destruction. The statement keeps a reference to the connection and reads error
 * text through it, so the connection must outlive it.
 */
#include "vcldb/SQLiteStatement_p.h"

#include "vcldb/SQLiteConnection.h"

namespace vcl {

TSQLiteStatement::TSQLiteStatement(const TSQLiteConnection& connection, const std::string& sql)
    : FConnection(connection) {
    connection.CheckConnected();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(connection.Handle(), sql.c_str(), static_cast<int>(sql.size()) + 1, &FStmt, &tail) !=
        SQLITE_OK) {
        sqlite3_finalize(FStmt);
        FStmt = nullptr;
        connection.RaiseError("Cannot prepare a statement");
    }
    // SQLite points tail into sql's own buffer, so the remainder is copied before that string can
    // go away.
    if (tail != nullptr) FTail = tail;
    // Blank or comment-only text prepares successfully but yields a null statement.
    if (FStmt == nullptr) throw EDatabaseError("The SQL text holds no statement");
}

TSQLiteStatement::~TSQLiteStatement() { sqlite3_finalize(FStmt); }

bool TSQLiteStatement::Step(const std::string& context) {
    const int rc = sqlite3_step(FStmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // The statement's error is the connection's latest; keep its message before resetting.
    const std::string message = sqlite3_errmsg(FConnection.Handle());
    sqlite3_reset(FStmt);
    throw EDatabaseError(context + ": " + message);
}

void TSQLiteStatement::Reset() {
    sqlite3_reset(FStmt);
    sqlite3_clear_bindings(FStmt);
}

}  // namespace vcl
