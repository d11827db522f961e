// SQL functions on compressed values for SQLite connections:
//   brevix_expand(value [, key])                     the plain value of a stored value
//   brevix_compress(value, method [, level | key])   what TBrevix::Compress stores for a
//   brevix_compress(value, method, key, level)       plain value, at a level by its name
//                                                    (reference, fastest, fast, normal, max)
//   brevix_key(key)                                  the key of this connection (NULL or 0: none)
// A key is a nonzero 32-bit integer, or text in decimal or 0x-hex, given as a bound
// parameter so that it never appears in SQL text or logs. Damaged values, a missing or
// wrong key and unknown methods or levels end the statement with the component's message.
#pragma once

struct sqlite3;

namespace brevix::sql {

// Registers the functions on one connection; returns an SQLite result code.
int RegisterFunctions(sqlite3* db);

}  // namespace brevix::sql
