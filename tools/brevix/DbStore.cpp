#include "DbStore.h"

#include <sys/stat.h>

#include <cctype>

#include "vcldb/PgConnection.h"

namespace brevix::cli {

bool IsConnectionString(const std::string& database) {
    if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) return true;
    // "host=... dbname=...": an existing file of that name is still a file.
    struct stat st {};
    return database.find('=') != std::string::npos && stat(database.c_str(), &st) != 0;
}

std::unique_ptr<DbStore> OpenStore(const std::string& database, bool writing, bool create) {
    if (IsConnectionString(database)) return OpenPgStore(database);
    return OpenSQLiteStore(database, writing, create);
}

std::string ShownDatabase(const std::string& database) {
    if (!IsConnectionString(database)) return database;
    vcl::TPgConnection connection(nullptr);
    connection.SetConnectionString(database);
    const std::string shown = connection.StoredConnectionString();
    if (shown != database) return shown;  // read, and its password taken out
    // Unchanged: no password, or a string libpq cannot read. Such a string is not taken
    // apart here; when it may hold a password it is not shown at all.
    std::string lower;
    for (char c : shown) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("password") != std::string::npos || lower.find('@') != std::string::npos)
        return "(the PostgreSQL server)";
    return shown;
}

}  // namespace brevix::cli
