#include "DbStore.h"

namespace brevix::cli {

std::unique_ptr<DbStore> OpenStore(const std::string& database, bool writing, bool create) {
    return OpenSQLiteStore(database, writing, create);
}

std::string ShownDatabase(const std::string& database) { return database; }

}  // namespace brevix::cli
