// Whole-column rewrites that a PostgreSQL server with the brevix extension runs itself: one
// UPDATE inside the rewrite's transaction, the same bytes and the same row locks as the
// rewrite through the tool, without two round trips per row.
#pragma once

#include <cstdint>
#include <string>

#include "DbStore.h"
#include "core/Types.h"

namespace brevix::cli {

// How a rewrite left the values it went through.
struct RewriteCounts {
    int64_t Changed = 0;    // rewritten into the form asked for
    int64_t Already = 0;    // already in that form
    int64_t KeptPlain = 0;  // plain, because the method asked for does not shrink them
};

enum class ServerRewriteKind { Compress, Expand };

// Whether the database runs the rewrite itself: a PostgreSQL server whose brevix extension
// is this tool's version, and no key (a key never goes to a server). When a PostgreSQL
// database cannot, `why` says why for a notice; it stays empty where only the tool can (a
// key, an SQLite file, a table whose rows no single key column names).
bool ServerCanRewrite(DbStore& store, const std::string& table, int32_t key, std::string& why);

// Rewrites every value of the column in the store's current transaction; a value that
// cannot be read ends it with an exception, and the caller rolls back.
RewriteCounts RewriteOnServer(DbStore& store, const std::string& table, const std::string& column,
                              ServerRewriteKind kind, TCodingMethod method, TCompressionLevel level, bool recompress,
                              int64_t maxSize);

}  // namespace brevix::cli
