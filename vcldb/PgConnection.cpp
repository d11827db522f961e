/*
 * Wraps a libpq connection: opens and closes it, runs statements with their values sent apart, and
 * turns failures into EDatabaseError. Exec, ExecReadOnly, ExecSQL and StartTransaction call
 * CheckConnected and then Reconnect, so a connection that RaiseLost marked in FBroken is reset
 * before the next statement goes out. Inside an open transaction Exec and ExecReadOnly put a
 * savepoint around the statement. Run and RunControl do their sending and tell a lost server from
 * a rejected statement.
 */
#include "vcldb/PgConnection.h"

#include <libpq-fe.h>

#include <memory>

namespace vcl {

namespace {

constexpr Oid kByteaOid = 17;

// libpq ends its messages with a newline, which would split the sentence they are put into.
std::string Trimmed(const char* message) {
    std::string s = message != nullptr ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Prefers the server's primary message, which has no severity prefix or detail lines. Without a
// result or that field, the connection's last message is used.
std::string ErrorOf(const PGresult* result, const PGconn* connection) {
    const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    return primary != nullptr ? Trimmed(primary) : Trimmed(PQerrorMessage(connection));
}

// Whether a failed statement failed because the server went away. libpq does not always
// mark the connection bad at once (the server's last words may still be read, or a write
// failed after the server closed its end), so the error counts too: the server's
// connection and shutdown errors, and an error libpq made itself (no SQLSTATE).
bool Lost(const PGresult* result, const PGconn* connection) {
    if (PQstatus(connection) != CONNECTION_OK) return true;
    const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state == nullptr) return true;
    const std::string code = state;
    // Class 08 is matched by prefix, so 08003 and 08006 both count. The shutdown codes are listed
    // singly because others in class 57, such as 57014 for a cancelled query, leave the connection
    // usable.
    return code.rfind("08", 0) == 0 || code == "57P01" || code == "57P02" || code == "57P03";
}

// A null result counts as a failure, since PQresultStatus reports PGRES_FATAL_ERROR for it.
bool Succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

}  // namespace

// ---- TPgResult ----

TPgResult::~TPgResult() { PQclear(FResult); }

// Frees the result held so far and leaves the other one null, so each result is cleared once.
// Without the self check a self-move would clear the result it is meant to keep.
TPgResult& TPgResult::operator=(TPgResult&& other) noexcept {
    if (this != &other) {
        PQclear(FResult);
        FResult = other.FResult;
        other.FResult = nullptr;
    }
    return *this;
}

int TPgResult::Rows() const { return PQntuples(FResult); }
int TPgResult::Columns() const { return PQnfields(FResult); }
bool TPgResult::IsNull(int row, int column) const { return PQgetisnull(FResult, row, column) != 0; }

// SQL NULL also reads as an empty string here, so a caller that must tell the two apart asks
// IsNull first.
std::string TPgResult::Text(int row, int column) const {
    return std::string(PQgetvalue(FResult, row, column), static_cast<size_t>(PQgetlength(FResult, row, column)));
}

// Undoes the server's text escaping: \x4142 becomes the two bytes AB. libpq allocates the
// unescaped copy, so the unique_ptr gives it back through PQfreemem even when building the string
// throws.
std::string TPgResult::Bytes(int row, int column) const {
    size_t length = 0;
    const auto* escaped = reinterpret_cast<const unsigned char*>(PQgetvalue(FResult, row, column));
    std::unique_ptr<unsigned char, decltype(&PQfreemem)> bytes(PQunescapeBytea(escaped, &length), &PQfreemem);
    if (!bytes) throw EDatabaseError("Out of memory while reading a binary value");
    return std::string(reinterpret_cast<const char*>(bytes.get()), length);
}

// ---- TPgConnection ----

TPgConnection::TPgConnection(TComponent* owner) : TDBConnection(owner) {}

TPgConnection::~TPgConnection() {
    // Datasets are detached while the handle still exists. PQfinish accepts null, so a connection
    // that was never opened needs no test.
    DetachDataSets();
    PQfinish(FHandle);
}

void TPgConnection::SetConnectionString(const std::string& value) {
    // Tested before Connected(), so setting the same string again is accepted on an open
    // connection.
    if (value == FConnectionString) return;
    if (Connected()) throw EDatabaseError("Cannot change the server of an open connection");
    FConnectionString = value;
}

// Rebuilds the string from libpq's parsed options, leaving out unset ones and the password:
// host=db password=x keeps only host='db'. A string without a password comes back exactly as it
// was set, so a URI stays a URI unless a password had to be taken out.
std::string TPgConnection::StoredConnectionString() const {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(FConnectionString.c_str(), &error);
    PQfreemem(error);
    if (options == nullptr) return FConnectionString;  // not readable: nothing to strip
    bool hadPassword = false;
    std::string stored;
    for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
        if (o->val == nullptr) continue;
        if (std::string(o->keyword) == "password") {
            hadPassword = true;
            continue;
        }
        if (!stored.empty()) stored += ' ';
        stored.append(o->keyword).append("='");
        for (const char* c = o->val; *c != '\0'; ++c) {
            // Inside quotes libpq reads a backslash as an escape, so it's is written as it\'s.
            if (*c == '\'' || *c == '\\') stored += '\\';
            stored += *c;
        }
        stored += '\'';
    }
    PQconninfoFree(options);
    return hadPassword ? stored : FConnectionString;
}

void TPgConnection::DoConnect() {
    PGconn* connection = PQconnectdb(FConnectionString.c_str());
    if (connection == nullptr) throw EDatabaseError("Cannot connect to the database server: out of memory");
    if (PQstatus(connection) != CONNECTION_OK) {
        // A failed attempt still returns a handle that owns the message, so the text is copied
        // before PQfinish frees it.
        const std::string message = Trimmed(PQerrorMessage(connection));
        PQfinish(connection);
        throw EDatabaseError("Cannot connect to the database server: " + message);
    }
    FHandle = connection;
    FBroken = false;
    // The server's notices are not errors, and the library writes nothing of its own.
    PQsetNoticeProcessor(
        FHandle, [](void*, const char*) {}, nullptr);
    // Connected() goes by FHandle, so if the encoding cannot be set the handle is closed and
    // nulled; otherwise the failed connection would pass for an open one.
    try {
        SetClientEncoding();
    } catch (...) {
        PQfinish(FHandle);
        FHandle = nullptr;
        throw;
    }
}

void TPgConnection::DoDisconnect() {
    PQfinish(FHandle);
    FHandle = nullptr;
}

// The server converts text to and from the connection's code page, so a dataset sees
// text columns in the same form as on any other back end.
void TPgConnection::SetClientEncoding() {
    // A code page chosen before connecting has no server to go to yet; DoConnect calls this again
    // once there is a handle.
    if (FHandle == nullptr) return;
    // 65001 is the Windows number for UTF-8; any other code page asks for WIN1252.
    // PQsetClientEncoding returns 0 on success.
    if (PQsetClientEncoding(FHandle, CodePage() == 65001 ? "UTF8" : "WIN1252") != 0)
        throw EDatabaseError("Cannot set the text encoding of the connection: " + Trimmed(PQerrorMessage(FHandle)));
}

void TPgConnection::CodePageChanged() { SetClientEncoding(); }

// A connection that broke (the server restarted, say) is made again before the next
// statement; whatever transaction it had is gone, and was reported when it broke.
void TPgConnection::Reconnect() {
    // FBroken is needed beside the status, because Lost can recognise a dead server while libpq
    // still reports CONNECTION_OK.
    if (!FBroken && PQstatus(FHandle) == CONNECTION_OK) return;
    PQreset(FHandle);
    // Stays true when the reset fails, so the next statement tries again.
    FBroken = PQstatus(FHandle) != CONNECTION_OK;
    if (PQstatus(FHandle) != CONNECTION_OK)
        throw EDatabaseError("Cannot reach the database server: " + Trimmed(PQerrorMessage(FHandle)));
    // The reset began a new session, which does not have the encoding set on the old one.
    SetClientEncoding();
}

// inTransaction is what the caller knew before the statement, because a lost connection can no
// longer tell.
void TPgConnection::RaiseLost(const std::string& context, bool inTransaction) {
    FBroken = true;  // made again before the next statement
    throw EDatabaseError(context + ": the connection to the database server was lost" +
                         (inTransaction ? " and the open transaction was rolled back" : "") + " (" +
                         Trimmed(PQerrorMessage(FHandle)) + ")");
}

// A failed transaction still counts, since it has to be ended before other work can go on. A bad
// connection reports PQTRANS_UNKNOWN and so counts as having none.
bool TPgConnection::InTransaction() const {
    if (FHandle == nullptr) return false;
    const PGTransactionStatusType status = PQtransactionStatus(FHandle);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

// Sends a command without values. inTransaction affects only the wording when the server is lost.
void TPgConnection::RunControl(const char* sql, const std::string& context, bool inTransaction) {
    const TPgResult result(PQexec(FHandle, sql));
    if (Succeeded(result.Handle())) return;
    if (Lost(result.Handle(), FHandle)) RaiseLost(context, inTransaction);
    throw EDatabaseError(context + ": " + ErrorOf(result.Handle(), FHandle));
}

// Fills the parallel arrays libpq expects. The values pointers lead into params, which must stay
// unchanged until PQexecParams returns. Text 42 goes as type 0, format 0; raw bytes go as type 17,
// format 1.
TPgResult TPgConnection::Run(const std::string& sql, const std::vector<TPgValue>& params, const std::string& context,
                             bool inTransaction) {
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const TPgValue& p : params) {
        types.push_back(p.Binary ? kByteaOid : 0);  // 0: the server infers the type
        // libpq ignores the length of a text value and reads up to the terminating NUL, which
        // data() provides; a binary value is read by its length.
        values.push_back(p.Null ? nullptr : p.Bytes.data());
        lengths.push_back(static_cast<int>(p.Bytes.size()));
        formats.push_back(p.Binary ? 1 : 0);
    }
    // The last argument, 0, asks for results in text form, which TPgResult::Text and Bytes rely
    // on.
    TPgResult result(PQexecParams(FHandle, sql.c_str(), static_cast<int>(params.size()), types.data(), values.data(),
                                  lengths.data(), formats.data(), 0));
    if (Succeeded(result.Handle())) return result;
    if (Lost(result.Handle(), FHandle)) RaiseLost(context, inTransaction);
    throw EDatabaseError(context + ": " + ErrorOf(result.Handle(), FHandle));
}

TPgResult TPgConnection::Exec(const std::string& sql, const std::vector<TPgValue>& params, const std::string& context) {
    CheckConnected();
    // Run narrows each length to int, so a larger value has to be refused before it gets there.
    for (const TPgValue& p : params)
        if (p.Bytes.size() > static_cast<size_t>(INT32_MAX)) throw EDatabaseError(context + ": a value is too large");
    Reconnect();
    if (!InTransaction()) return Run(sql, params, context, false);
    // A failed statement would abort the application's transaction: fence it in.
    RunControl("SAVEPOINT brevix_statement", context, true);
    try {
        TPgResult result = Run(sql, params, context, true);
        RunControl("RELEASE SAVEPOINT brevix_statement", context, true);
        return result;
    } catch (const EDatabaseError&) {
        // After a loss the session and its savepoint are gone, so there is nothing to roll back
        // to.
        if (!FBroken) {
            try {
                RunControl("ROLLBACK TO SAVEPOINT brevix_statement", context, true);
                RunControl("RELEASE SAVEPOINT brevix_statement", context, true);
            } catch (const EDatabaseError&) {
                // The first error is the one to report.
            }
        }
        throw;
    }
}

TPgResult TPgConnection::ExecReadOnly(const std::string& sql, const std::vector<TPgValue>& params,
                                      const std::string& context) {
    CheckConnected();
    Reconnect();
    // Read before BEGIN is sent, since InTransaction() would be true in both cases afterwards. It
    // also picks the matching way out below.
    const bool outer = InTransaction();
    // Inside the application's transaction a savepoint carries the read-only mode, and
    // rolling back to it restores the transaction as it was.
    RunControl(outer ? "SAVEPOINT brevix_statement" : "BEGIN", context, outer);
    try {
        RunControl("SET TRANSACTION READ ONLY", context, true);
        TPgResult result = Run(sql, params, context, outer);
        if (outer) {
            // libpq has already collected all the rows, so rolling back does not take them from
            // result.
            RunControl("ROLLBACK TO SAVEPOINT brevix_statement", context, true);
            RunControl("RELEASE SAVEPOINT brevix_statement", context, true);
        } else {
            RunControl("COMMIT", context, false);
        }
        return result;
    } catch (const EDatabaseError&) {
        if (!FBroken) {
            try {
                if (outer) {
                    RunControl("ROLLBACK TO SAVEPOINT brevix_statement", context, true);
                    RunControl("RELEASE SAVEPOINT brevix_statement", context, true);
                } else {
                    RunControl("ROLLBACK", context, false);
                }
            } catch (const EDatabaseError&) {
            }
        }
        throw;
    }
}

// PQexec lets several statements run from one text, and no savepoint is set around them. A failure
// inside a transaction therefore leaves that transaction failed until it is ended.
void TPgConnection::ExecSQL(const std::string& sql) {
    CheckConnected();
    Reconnect();
    const bool inTransaction = InTransaction();
    const TPgResult result(PQexec(FHandle, sql.c_str()));
    if (Succeeded(result.Handle())) return;
    if (Lost(result.Handle(), FHandle)) RaiseLost("Statement failed", inTransaction);
    throw EDatabaseError("Statement failed: " + ErrorOf(result.Handle(), FHandle));
}

void TPgConnection::StartTransaction() {
    CheckConnected();
    Reconnect();
    if (InTransaction()) throw EDatabaseError("A transaction is already active");
    RunControl("BEGIN", "Cannot start a transaction", false);
}

void TPgConnection::Commit() {
    // There is no Reconnect here or in Rollback: a new session would have no transaction to end.
    if (!InTransaction()) throw EDatabaseError("No transaction is active");
    // The server answers COMMIT of a failed transaction by rolling it back: say so.
    const bool failed = PQtransactionStatus(FHandle) == PQTRANS_INERROR;
    RunControl("COMMIT", "Cannot commit the transaction", true);
    if (failed) throw EDatabaseError("Cannot commit the transaction: a statement in it failed, so it was rolled back");
}

void TPgConnection::Rollback() {
    if (!InTransaction()) throw EDatabaseError("No transaction is active");
    RunControl("ROLLBACK", "Cannot roll back the transaction", true);
}

}  // namespace vcl
