// A database file from outside: opening it and reading every table through datasets and
// blob streams either works or raises EDatabaseError; it never crashes or hangs.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "vcldb/BlobField.h"
#include "vcldb/BlobStream.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"

namespace {

std::string TempFile() {
    const char* dir = std::getenv("TMPDIR");
    char pattern[512];
    std::snprintf(pattern, sizeof pattern, "%s/brevix-dbfuzz-XXXXXX", dir != nullptr ? dir : "/tmp");
    const int fd = mkstemp(pattern);
    brevix::fuzz::Check(fd >= 0, "temporary file");
    close(fd);
    return pattern;
}

void ReadEverything(vcl::TSQLiteConnection& connection, const std::string& tableName, bool cacheBlobs) {
    vcl::TSQLiteTable table(nullptr);
    table.SetConnection(&connection);
    table.SetTableName(tableName);
    table.SetCacheBlobs(cacheBlobs);
    table.Open();
    int rows = 0;
    for (table.First(); !table.Eof() && rows < 1000; table.Next(), ++rows) {
        for (int i = 0; i < table.Fields().Count(); ++i) {
            vcl::TField* field = table.Fields()[i];
            (void)field->DisplayText();
            (void)field->IsNull();
            if (field->IsBlob()) {
                vcl::TBlobStream stream(field, vcl::bmRead);
                (void)stream.Size();
            } else {
                (void)field->AsString();
                (void)field->AsVariant();
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = TempFile();
    const bool cacheBlobs = size > 0 && (data[size - 1] & 1) != 0;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::remove((path + "-journal").c_str());
    // A damaged file may claim records of any size; SQLite's own allocations are held to
    // what a real reader of such files would allow, so the run's memory limit sees ours.
    sqlite3_hard_heap_limit64(int64_t{32} << 20);
    try {
        vcl::TSQLiteConnection connection(nullptr);
        connection.SetDatabaseName(path);
        connection.SetWALMode(false);
        connection.SetCodePage(size > 1 && (data[size - 2] & 1) ? 1252 : 65001);
        connection.SetBusyTimeout(0);
        connection.Open();
        vcl::TSQLiteQuery tables(nullptr);
        tables.SetConnection(&connection);
        tables.SetSQL("SELECT name FROM sqlite_master WHERE type = 'table' LIMIT 8");
        tables.Open();
        std::vector<std::string> names;
        for (; !tables.Eof(); tables.Next()) names.push_back(tables.FieldByName("name")->AsString());
        tables.Close();
        for (const std::string& name : names) {
            try {
                ReadEverything(connection, name, cacheBlobs);
            } catch (const vcl::EDatabaseError&) {
            }
        }
    } catch (const vcl::EDatabaseError&) {
    }
    return 0;
}
