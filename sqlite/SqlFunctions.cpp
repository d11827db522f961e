// The loadable extension (libbrevix_sqlite.so): `.load libbrevix_sqlite` in the sqlite3
// shell, or sqlite3_load_extension in a program. Built with SQLITE_CORE, the same code
// registers the functions on a connection of a program that links SQLite itself.
#include "sqlite/SqlFunctions.h"

#include <sqlite3ext.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "values/StoredValue.h"
#include "values/ValueText.h"

SQLITE_EXTENSION_INIT1

namespace brevix::sql {

namespace {

// What a connection remembers: the key brevix_key gave it.
struct ConnectionState {
    int32_t Key = 0;
};

using SharedState = std::shared_ptr<ConnectionState>;

ConnectionState& State(sqlite3_context* context) { return **static_cast<SharedState*>(sqlite3_user_data(context)); }

void Fail(sqlite3_context* context, const char* function, const std::string& message) {
    const std::string text = std::string(function) + ": " + message;
    sqlite3_result_error(context, text.c_str(), static_cast<int>(text.size()));
}

// The key an argument gives: NULL is none; an integer or text must be a valid key. The
// key's value is never put into a message.
bool KeyArgument(sqlite3_context* context, const char* function, sqlite3_value* argument, int32_t& key) {
    switch (sqlite3_value_type(argument)) {
        case SQLITE_NULL: key = 0; return true;
        case SQLITE_INTEGER: {
            const sqlite3_int64 value = sqlite3_value_int64(argument);
            if (value != 0 && value >= INT32_MIN && value <= UINT32_MAX) {
                key = static_cast<int32_t>(static_cast<uint32_t>(value));
                return true;
            }
            break;
        }
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argument));
            const std::string typed(text != nullptr ? text : "", static_cast<size_t>(sqlite3_value_bytes(argument)));
            if (values::ParseKey(typed, key)) return true;
            break;
        }
        default: break;
    }
    Fail(context, function, values::kKeyForm);
    return false;
}

// Whether an argument is text naming a level: reference, fastest, fast, normal or max.
bool NamesLevel(sqlite3_value* argument, TCompressionLevel& level) {
    if (sqlite3_value_type(argument) != SQLITE_TEXT) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argument));
    return text != nullptr && values::LevelByName(text, level);
}

void FailLevel(sqlite3_context* context, const char* function) {
    Fail(context, function, "unknown level (use " + values::TypedLevelNames() + ")");
}

// The third argument of brevix_compress: a level by name, with the connection's key, or a key
// as it was before there were levels, so that older statements keep their meaning. Text that
// begins with a letter is taken for a misspelt level; anything else for a key. Neither
// is ever put into a message, as it may be a key.
bool LevelOrKeyArgument(sqlite3_context* context, const char* function, sqlite3_value* argument,
                        TCompressionLevel& level, int32_t& key) {
    if (NamesLevel(argument, level)) return true;
    if (sqlite3_value_type(argument) == SQLITE_TEXT) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argument));
        if (text != nullptr && std::isalpha(static_cast<unsigned char>(text[0]))) {
            FailLevel(context, function);
            return false;
        }
    }
    return KeyArgument(context, function, argument, key);
}

// The bytes of a text or blob argument; numbers are refused (they hold no stored value).
bool BytesArgument(sqlite3_context* context, const char* function, sqlite3_value* argument, std::string& bytes) {
    const int type = sqlite3_value_type(argument);
    if (type != SQLITE_BLOB && type != SQLITE_TEXT) {
        Fail(context, function, "the value is a number, not a blob or text");
        return false;
    }
    const void* data = type == SQLITE_BLOB ? sqlite3_value_blob(argument) : sqlite3_value_text(argument);
    const int size = sqlite3_value_bytes(argument);
    if (data != nullptr && size > 0) bytes.assign(static_cast<const char*>(data), static_cast<size_t>(size));
    return true;
}

// Runs one call; the component's errors become the statement's error, never a crash.
template <typename Body>
void Guarded(sqlite3_context* context, const char* function, Body body) {
    try {
        body();
    } catch (const vcl::Exception& e) {
        Fail(context, function, e.Message());
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
    } catch (const std::exception& e) {
        Fail(context, function, e.what());
    }
}

void ResultBytes(sqlite3_context* context, const std::string& bytes) {
    sqlite3_result_blob64(context, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

void Expand(sqlite3_context* context, int argc, sqlite3_value** argv) {
    static const char* const kName = "brevix_expand";
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    int32_t key = State(context).Key;
    if (argc > 1 && !KeyArgument(context, kName, argv[1], key)) return;
    std::string stored;
    if (!BytesArgument(context, kName, argv[0], stored)) return;
    Guarded(context, kName, [&]() {
        // No larger value than the connection can hold. The size the header declares is
        // checked before anything is expanded, so a small value that claims gigabytes is
        // refused at once; the limit also stops an expansion that would run past it.
        const int limit = sqlite3_limit(sqlite3_context_db_handle(context), SQLITE_LIMIT_LENGTH, -1);
        if (const values::StoredForm form = values::DescribeStored(stored); form.Coded && form.PlainSize > limit)
            throw vcl::Exception("the value declares " + std::to_string(form.PlainSize) +
                                 " bytes, more than the connection's length limit of " + std::to_string(limit));
        ResultBytes(context, values::ExpandValue(stored, key, limit));
    });
}

void Compress(sqlite3_context* context, int argc, sqlite3_value** argv) {
    static const char* const kName = "brevix_compress";
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    TCodingMethod method = coLZH5;
    const auto* name = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (name == nullptr || !values::MethodByName(name, method)) {
        Fail(context, kName, "unknown method (use " + values::TypedMethodNames() + ")");
        return;
    }
    int32_t key = State(context).Key;
    TCompressionLevel level = clReference;
    if (argc == 3 && !LevelOrKeyArgument(context, kName, argv[2], level, key)) return;
    if (argc == 4) {
        if (!KeyArgument(context, kName, argv[2], key)) return;
        if (!NamesLevel(argv[3], level)) {
            FailLevel(context, kName);
            return;
        }
    }
    std::string plain;
    if (!BytesArgument(context, kName, argv[0], plain)) return;
    Guarded(context, kName, [&]() { ResultBytes(context, values::CompressValue(plain, method, key, level)); });
}

void Key(sqlite3_context* context, int, sqlite3_value** argv) {
    int32_t key = 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) == 0) key = 0;
    else if (!KeyArgument(context, "brevix_key", argv[0], key)) return;
    State(context).Key = key;
    sqlite3_result_null(context);
}

void ReleaseState(void* state) { delete static_cast<SharedState*>(state); }

}  // namespace

int RegisterFunctions(sqlite3* db) {
    const auto state = std::make_shared<ConnectionState>();
    struct Function {
        const char* Name;
        int Arguments;
        int Flags;
        void (*Call)(sqlite3_context*, int, sqlite3_value**);
    };
    // With the key as an argument the result depends on the arguments alone; without it, on
    // the connection's key too. brevix_compress's third argument may be a level, which takes
    // the connection's key, so only the four-argument form (value, method, key, level) is
    // deterministic. brevix_key changes the connection and so is never run from a trigger
    // or view a database file brings along.
    const Function functions[] = {
        {"brevix_expand", 1, 0, Expand},
        {"brevix_expand", 2, SQLITE_DETERMINISTIC, Expand},
        {"brevix_compress", 2, 0, Compress},
        {"brevix_compress", 3, 0, Compress},
        {"brevix_compress", 4, SQLITE_DETERMINISTIC, Compress},
        {"brevix_key", 1, SQLITE_DIRECTONLY, Key},
    };
    for (const Function& f : functions) {
        // Each registration holds its own reference, released when SQLite lets go of it.
        auto* reference = new SharedState(state);
        const int rc = sqlite3_create_function_v2(db, f.Name, f.Arguments, SQLITE_UTF8 | f.Flags, reference, f.Call,
                                                  nullptr, nullptr, ReleaseState);
        if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
}

}  // namespace brevix::sql

#define BREVIX_SQLITE_ENTRY extern "C" __attribute__((visibility("default"))) int

// SQLite looks for sqlite3_extension_init first, then for the name made from the file's.
BREVIX_SQLITE_ENTRY sqlite3_extension_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    (void)error;
    return brevix::sql::RegisterFunctions(db);
}

BREVIX_SQLITE_ENTRY sqlite3_brevixsqlite_init(sqlite3* db, char** error, const sqlite3_api_routines* api) {
    return sqlite3_extension_init(db, error, api);
}
