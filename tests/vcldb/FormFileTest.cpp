// Data-access components in form files: written with their fields inside the dataset,
// read back with the dataset opened only once everything is in place.
#include <gtest/gtest.h>

#include "Backends.h"
#include "support/FormFixtures.h"
#include "vcl/FormFiles.h"

using namespace vcl;
using namespace vcldb_test;
using brevix::test::TTestForm;

// Saves forms with a connection, a table, a field and a data source as text, loads that text into
// an empty form and checks that the copy works like the original. The table is opened before
// saving, so the text asks for an open table and loading has to connect and read real rows. The
// SQLite case also compares a second save with the first, and the PostgreSQL case checks that the
// password stays out of the text.
TEST(FormFile, DataComponentsRoundTrip) {
    brevix::test::RegisterFormFixtures();
    TempDir dir;
    const std::string path = (dir.Path() + "notes.db");
    RawExec(path, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body MEMO); INSERT INTO notes VALUES (1, 'kept');");

    TTestForm form;
    form.SetName("Form1");
    auto* connection = new TSQLiteConnection(&form);
    connection->SetName("Db1");
    connection->SetDatabaseName(path);
    connection->SetCodePage(65001);
    auto* table = new TSQLiteTable(&form);
    table->SetName("Table1");
    table->SetConnection(connection);
    table->SetTableName("notes");
    table->SetCacheBlobs(false);
    // The form owns this field, but attaching it to the table makes it persistent, so it is
    // written nested inside the table's object.
    auto* body = new TMemoField(&form);
    body->SetName("Table1Body");
    body->SetFieldName("body");
    body->SetDisplayLabel("Notes");
    body->SetDataSet(table);
    auto* source = new TDataSource(&form);
    source->SetName("Source1");
    source->SetDataSet(table);
    table->Open();  // its default field for id is not stored

    const std::string text = FormToText(form);
    // The four spaces of indentation show that the field sits inside the table and not directly
    // under the form.
    EXPECT_NE(text.find("    object Table1Body: TMemoField\n"), std::string::npos) << text;
    EXPECT_NE(text.find("BlobType = ftMemo"), std::string::npos) << text;
    EXPECT_NE(text.find("Active = True"), std::string::npos) << text;
    EXPECT_EQ(text.find("TIntegerField"), std::string::npos) << text;

    // Properties come in the order written; Active is applied only after Connection,
    // TableName and the field are in place.
    TTestForm copy;
    FormFromText(text, copy);
    auto* table2 = dynamic_cast<TSQLiteTable*>(copy.FindComponent("Table1"));
    auto* body2 = dynamic_cast<TMemoField*>(copy.FindComponent("Table1Body"));
    auto* source2 = dynamic_cast<TDataSource*>(copy.FindComponent("Source1"));
    ASSERT_NE(table2, nullptr);
    ASSERT_NE(body2, nullptr);
    ASSERT_NE(source2, nullptr);
    EXPECT_TRUE(table2->Active());
    EXPECT_FALSE(table2->CacheBlobs());
    EXPECT_EQ(source2->DataSet(), table2);
    EXPECT_EQ(body2->DataSet(), table2);
    // Opening the copy used the loaded field for this column instead of creating a default one.
    EXPECT_EQ(table2->FindField("body"), body2);
    EXPECT_EQ(body2->DisplayLabel(), "Notes");
    EXPECT_EQ(body2->AsString(), "kept");
    // Saving the copy must give identical text, so any property lost, changed or reordered in
    // loading shows up here.
    EXPECT_EQ(FormToText(copy), text);
}

TEST(FormFile, PostgreSQLComponentsRoundTripWithoutThePassword) {
    REQUIRE_BACKEND(vcldb_test::Backend::Pg);
    brevix::test::RegisterFormFixtures();
    TempDir dir;
    vcldb_test::TestDatabase db(vcldb_test::Backend::Pg, dir);
    db.Exec("CREATE TABLE notes (id integer PRIMARY KEY, body memo); INSERT INTO notes VALUES (1, 'kept');");

    TTestForm form;
    form.SetName("Form1");
    auto* connection = new TPgConnection(&form);
    connection->SetName("Db1");
    // The server trusts the socket: the password only has to stay out of the file.
    connection->SetConnectionString(db.ConnInfo() + " password=hush");
    auto* table = new TPgTable(&form);
    table->SetName("Table1");
    table->SetConnection(connection);
    table->SetTableName("notes");
    // Opening the table first proves that the connection string works, and stores the table as
    // active.
    table->Open();

    const std::string text = FormToText(form);
    EXPECT_NE(text.find("object Db1: TPgConnection"), std::string::npos) << text;
    EXPECT_EQ(text.find("hush"), std::string::npos) << text;
    TTestForm copy;
    FormFromText(text, copy);
    auto* table2 = dynamic_cast<TPgTable*>(copy.FindComponent("Table1"));
    ASSERT_NE(table2, nullptr);
    // The copy connected with the saved settings alone, from which the password is missing.
    EXPECT_TRUE(table2->Active());
    EXPECT_EQ(table2->FieldByName("body")->AsString(), "kept");
    EXPECT_EQ(table2->FieldByName("body")->DataType(), ftMemo);
}
