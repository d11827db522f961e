// The SQL functions of libbrevix_sqlite.so on arbitrary stored values, keys and limits, as
// a statement on an SQLite connection calls them: every call ends in a value or an SQL
// error, a value never exceeds the connection's length limit nor the size its header
// declares, a header that declares more than the limit is refused as such (before anything
// is expanded), and what expands can be compressed and expanded back.
//
// Option byte: bits 0-1 key (KeyFromBits), bit 2 key given as text, bit 3 key set on the
// connection instead of passed, bit 4 a small length limit, bits 5-7 method for the
// compress round trip (0-3 none, rle, lzh, lh5 at the default level; 4-6 lh5 at fastest,
// fast and normal, 7 lzh at max, through the form that takes key and level).
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "sqlite/SqlFunctions.h"
#include "values/StoredValue.h"

using namespace brevix::fuzz;

namespace {

struct Statement {
    Statement(sqlite3* db, const char* sql) {
        Check(sqlite3_prepare_v2(db, sql, -1, &Handle, nullptr) == SQLITE_OK, "prepare");
    }
    ~Statement() { sqlite3_finalize(Handle); }
    sqlite3_stmt* Handle = nullptr;
};

void BindKey(sqlite3_stmt* stmt, int index, int32_t key, bool asText) {
    if (key == 0) sqlite3_bind_null(stmt, index);
    else if (asText) sqlite3_bind_text(stmt, index, std::to_string(key).c_str(), -1, SQLITE_TRANSIENT);
    else sqlite3_bind_int64(stmt, index, key);
}

// The value of a one-row statement, or false for an SQL error.
bool Value(sqlite3_stmt* stmt, std::string& value) {
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_ROW) {
        Check(rc == SQLITE_ERROR || rc == SQLITE_NOMEM || rc == SQLITE_TOOBIG, "unexpected result code");
        return false;
    }
    const void* p = sqlite3_column_blob(stmt, 0);
    value.assign(p != nullptr ? static_cast<const char*>(p) : "", static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const uint8_t options = in.Byte();
    const int32_t key = KeyFromBits(options);
    const bool keyAsText = (options & 0x04) != 0;
    const bool keyOnConnection = (options & 0x08) != 0;
    const int limit = (options & 0x10) != 0 ? 4096 : static_cast<int>(kOutputBudget);
    const int method = options >> 5;

    sqlite3* db = nullptr;
    Check(sqlite3_open(":memory:", &db) == SQLITE_OK, "open");
    Check(brevix::sql::RegisterFunctions(db) == SQLITE_OK, "register");
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, limit);
    {
        if (keyOnConnection) {
            Statement setKey(db, "SELECT brevix_key(?1)");
            BindKey(setKey.Handle, 1, key, keyAsText);
            std::string ignored;
            Check(Value(setKey.Handle, ignored), "brevix_key refused a valid key");
        }
        Statement expand(db, keyOnConnection ? "SELECT brevix_expand(?1)" : "SELECT brevix_expand(?1, ?2)");
        sqlite3_bind_blob(expand.Handle, 1, in.Rest(), static_cast<int>(in.RestSize()), SQLITE_STATIC);
        if (!keyOnConnection) BindKey(expand.Handle, 2, key, keyAsText);
        const std::string stored(reinterpret_cast<const char*>(in.Rest()), in.RestSize());
        const brevix::values::StoredForm form = brevix::values::DescribeStored(stored);
        std::string plain;
        const bool expanded = Value(expand.Handle, plain);
        if (form.Coded && form.PlainSize > limit) {
            Check(!expanded, "a value that declares more than the limit was expanded");
            Check(std::string(sqlite3_errmsg(db)).find("declares") != std::string::npos,
                  "a value that declares more than the limit was not refused by its size");
        }
        if (expanded) {
            Check(plain.size() <= static_cast<size_t>(limit), "a value beyond the length limit");
            if (form.Coded)
                Check(plain.size() <= static_cast<size_t>(std::max(form.PlainSize, 0)),
                      "a value beyond the size its header declares");
            if (plain.size() < 65536) {
                static const char* const names[] = {"none", "rle", "lzh", "lh5", "lh5", "lh5", "lh5", "lzh"};
                static const char* const levels[] = {"fastest", "fast", "normal", "max"};
                Statement compress(db, method < 4 ? "SELECT brevix_expand(brevix_compress(?1, ?2, ?3), ?3)"
                                                  : "SELECT brevix_expand(brevix_compress(?1, ?2, ?3, ?4), ?3)");
                sqlite3_bind_blob(compress.Handle, 1, plain.data(), static_cast<int>(plain.size()), SQLITE_STATIC);
                sqlite3_bind_text(compress.Handle, 2, names[method], -1, SQLITE_STATIC);
                BindKey(compress.Handle, 3, key, keyAsText);
                if (method >= 4) sqlite3_bind_text(compress.Handle, 4, levels[method - 4], -1, SQLITE_STATIC);
                std::string back;
                // Stored plain, a value that begins like a stream header is read as one.
                const bool lookalike = key == 0 && plain.size() >= 21 && plain.compare(0, 5, "ZAVO\x1A", 5) == 0;
                if (Value(compress.Handle, back) && !lookalike) Check(back == plain, "round trip changed the value");
            }
        }
    }
    sqlite3_close(db);
    return 0;
}
