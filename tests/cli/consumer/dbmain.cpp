// Keeps a memo column compressed in a SQLite file through the installed database library.
#include <cstdio>
#include <string>

#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "vcldb/SQLiteConnection.h"
#include "vcldb/SQLiteDataSet.h"

// Writes a memo through a compressing field into a new SQLite database, closes and reopens the
// table, and compares the text read back. The exit status is 2 for a wrong argument count, 1 for a
// difference and 0 for success.
int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // A database left from an earlier run would already contain notes, and CREATE TABLE would
    // fail.
    std::remove(argv[1]);
    vcl::TSQLiteConnection connection(nullptr);
    connection.SetDatabaseName(argv[1]);
    connection.Open();
    connection.ExecSQL("CREATE TABLE notes (id INTEGER PRIMARY KEY, body MEMO)");
    // This variable shares its name with the namespace; brevix:: below still works because lookup
    // before :: ignores variables.
    brevix::TBrevix brevix;
    vcl::TSQLiteTable table(nullptr);
    table.SetConnection(&connection);
    table.SetTableName("notes");
    auto* body = new brevix::TCMemoField(&table);
    body->SetFieldName("body");
    body->SetDataSet(&table);
    body->SetCompressSource(&brevix);
    body->SetCompressionMethod(brevix::coLZH5);
    table.Open();
    std::string text;
    for (int i = 0; i < 200; ++i) text += "a note kept compressed in its column\r\n";
    table.Append();
    body->SetAsString(text);
    table.Post();
    table.Close();
    table.Open();
    if (body->AsString() != text) {
        std::puts("memo differs");
        return 1;
    }
    std::puts("compressed memo ok");
    return 0;
}
