// A prepared SQLite statement that finalizes itself, with errors as EDatabaseError.
#pragma once

#include <sqlite3.h>

#include <string>

#include "vcldb/DBTypes.h"
#include "vcldb/Export.h"
#include "vcldb/SqlNames_p.h"

namespace vcl {

class TSQLiteConnection;

class VCLDB_API TSQLiteStatement {
public:
    TSQLiteStatement(const TSQLiteConnection& connection, const std::string& sql);
    ~TSQLiteStatement();
    TSQLiteStatement(const TSQLiteStatement&) = delete;
    TSQLiteStatement& operator=(const TSQLiteStatement&) = delete;

    sqlite3_stmt* Handle() const { return FStmt; }
    // True while a row is ready; false at the end. Errors raise with context.
    bool Step(const std::string& context);
    void Reset();
    // Text of SQL after the first statement (empty when there was one statement only).
    const std::string& Tail() const { return FTail; }

private:
    const TSQLiteConnection& FConnection;
    sqlite3_stmt* FStmt = nullptr;
    std::string FTail;
};

}  // namespace vcl
