// The content operations of the compressed fields, their transfers to and from other
// objects, their settings and their place in form files.
#include <gtest/gtest.h>

#include "CompressedDb.h"
#include "support/FormFixtures.h"
#include "vcl/FormFiles.h"
#include "vcl/StringList.h"

using namespace brevix;
using namespace db_test;

// Built with no owner and no dataset, the fields still answer for their type and settings, so the
// defaults are read before a setter has run.
TEST(CompressedFields, NewFieldsStartPlain) {
    TCBlobField blob(nullptr);
    TCMemoField memo(nullptr);
    TCGraphicField graphic(nullptr);
    EXPECT_EQ(blob.DataType(), vcl::ftBlob);
    EXPECT_EQ(memo.DataType(), vcl::ftMemo);
    EXPECT_EQ(graphic.DataType(), vcl::ftGraphic);
    EXPECT_TRUE(memo.Transliterate());
    EXPECT_FALSE(blob.Transliterate());
    // The casts to the common base let one list hold three field classes, so the shared settings
    // are checked by the same lines for each.
    for (TCBlobField* f : {&blob, static_cast<TCBlobField*>(&memo), static_cast<TCBlobField*>(&graphic)}) {
        EXPECT_EQ(f->CompressSource(), nullptr);
        EXPECT_EQ(f->CompressionMethod(), coNone);
        EXPECT_TRUE(f->IsBlob());
    }
    // Only blob types are taken.
    blob.SetBlobType(vcl::ftInteger);
    // The ftInteger request is dropped without an exception and the type stays ftBlob; the
    // ftTypedBinary request after it shows that the setter does accept a blob type.
    EXPECT_EQ(blob.BlobType(), vcl::ftBlob);
    blob.SetBlobType(vcl::ftTypedBinary);
    EXPECT_EQ(blob.BlobType(), vcl::ftTypedBinary);
}

TEST(CompressedFields, ForgetTheirCompressSourceWhenItGoes) {
    TCMemoField memo(nullptr);
    // Nothing owns the component, so the test deletes it itself. The field has to drop its pointer
    // during that delete, or CompressSource would return a dangling one.
    auto* source = new TBrevix(nullptr);
    memo.SetCompressSource(source);
    delete source;
    EXPECT_EQ(memo.CompressSource(), nullptr);
    // A field destroyed first leaves nothing behind in the component.
    TBrevix kept(nullptr);
    {
        // The block destroys blob while kept lives on. Attaching and detaching another field
        // afterwards, and the destruction of kept at the end of the test, would reach the dead
        // field if kept still listed it.
        TCBlobField blob(nullptr);
        blob.SetCompressSource(&kept);
    }
    TCBlobField other(nullptr);
    other.SetCompressSource(&kept);
    other.SetCompressSource(nullptr);
}

// Each way of emptying must end in a database NULL even with a key and LH5 set. Stored reads over
// a connection of its own, so "<null>" rules out a compressed empty value in the column.
TEST_P(CompressedTable, ClearAndEmptyLoadsStoreNothingWhateverTheKey) {
    Brevix.SetKey(5);
    vcl::TMemoryStream empty;
    const std::function<void()> emptyings[] = {[&] { m->Clear(); }, [&] { m->LoadFromStream(empty); }};
    for (const auto& emptying : emptyings) {
        Table().Edit();
        // Gives each round something to empty. In the second round the column is already NULL from
        // the first, and without this text the empty load would have nothing to remove.
        m->SetAsString(Text(200));
        emptying();
        EXPECT_TRUE(m->IsNull());
        EXPECT_EQ(m->AsString(), "");
        EXPECT_TRUE(m->Modified());
        Table().Post();
        EXPECT_EQ(Stored("m"), "<null>");
        EXPECT_TRUE(m->IsNull());
    }
}

// The row stays in edit through all the transfers, so only the last value of each field reaches
// the table, at the single Post near the end.
TEST_P(CompressedTable, StreamsFilesStringsAndVariants) {
    const std::string plain = Text(12000, 9);
    Table().Edit();
    vcl::TMemoryStream source;
    brevix::test::Fill(source, plain);
    source.SetPosition(500);  // the whole source is taken, from its beginning
    b->LoadFromStream(source);
    vcl::TMemoryStream out;
    // Two bytes move the position to 2. Finding them in front of the text afterwards shows that
    // SaveToStream neither rewinds nor clears its destination.
    out.WriteBuffer("<<", 2);
    b->SaveToStream(out);  // at the destination's position
    EXPECT_EQ(brevix::test::Contents(out), "<<" + plain);

    b->SaveToFile(dir.Path() + "value.bin");
    EXPECT_EQ(ReadFile(dir.Path() + "value.bin"), plain);
    WriteFile(dir.Path() + "other.bin", Text(3000, 4));
    b->LoadFromFile(dir.Path() + "other.bin");
    EXPECT_EQ(b->AsString(), Text(3000, 4));
    // One path lacks the file to read, the other the directory to write into. The value check
    // after them shows that a failed load has not emptied the field first.
    EXPECT_THROW(b->LoadFromFile(dir.Path() + "missing.bin"), vcl::EFOpenError);
    EXPECT_THROW(b->SaveToFile(dir.Path() + "no/such/dir.bin"), vcl::EFOpenError);
    EXPECT_EQ(b->AsString(), Text(3000, 4));

    vcl::TStringList lines;
    lines.Add("first line");
    lines.Add("second line, which is long enough to be worth compressing, compressing");
    // The list becomes one text with CR LF after every line, the last included. That final line
    // end does not count as a further line, so two lines come back as two.
    m->Assign(lines);
    EXPECT_EQ(m->AsString(),
              "first line\r\nsecond line, which is long enough to be worth compressing, compressing\r\n");
    vcl::TStringList back;
    back.Assign(*m);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_EQ(back.Get(1), lines.Get(1));

    // The number is kept as its decimal text, so 42 goes in as an integer variant and comes out as
    // the string "42".
    m->SetAsVariant(vcl::TVariant(int64_t{42}));
    EXPECT_EQ(m->AsString(), "42");
    EXPECT_EQ(m->AsVariant(), vcl::TVariant(std::string("42")));
    Table().Post();
    // Compressed uses key 0 unless told otherwise, and this test sets no key on the fixture's
    // component, so the two byte strings can be compared directly.
    EXPECT_EQ(Stored("b"), Compressed(Text(3000, 4), coLZH5));
}

TEST_P(CompressedTable, TextShowsMemosAndNamesTheRest) {
    EXPECT_EQ(g->DisplayText(), "(Graphic)");  // capitals only when there is a value
    Table().Edit();
    // All three fields get the same 600 characters, so the differences below come from the field
    // class and not from the content.
    m->SetAsString(Text(600));
    b->SetAsString(Text(600));
    g->SetAsString(Text(600));
    EXPECT_EQ(m->DisplayText(), Text(600));
    EXPECT_EQ(m->Text(), Text(600));
    EXPECT_EQ(b->DisplayText(), "(BLOB)");
    EXPECT_EQ(g->DisplayText(), "(GRAPHIC)");
    try {
        // ADD_FAILURE is reached only if the text is accepted. The try block is used because the
        // wording of the message, with the field name in it, is checked too.
        m->SetText("typed");
        ADD_FAILURE() << "Text was set";
    } catch (const vcl::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Cannot access field 'm' as type Text");
    }
    EXPECT_THROW(b->SetEditText("typed"), vcl::EDatabaseError);
    // The refused SetText must not have touched the value set before it.
    EXPECT_EQ(m->AsString(), Text(600));
}

TEST_P(CompressedTable, AssigningFields) {
    // Between compressed fields the plain value moves and is compressed again with the
    // target's own settings.
    TBrevix other(nullptr);
    other.SetKey(31);
    // From here m compresses with key 31 and LZH, while b keeps the fixture's component and LH5.
    // The stored bytes of m checked at the end could not match if the compressed bytes of b had
    // simply been copied over.
    m->SetCompressSource(&other);
    m->SetCompressionMethod(coLZH);
    Table().Edit();
    b->SetAsString(Text(5000));
    m->Assign(*b);
    EXPECT_EQ(m->AsString(), Text(5000));
    // Assigning a field to itself would lose the value if the target were emptied before the
    // source was read.
    b->Assign(*b);
    EXPECT_EQ(b->AsString(), Text(5000));

    // A plain blob field's stored bytes go in unchanged and read back unchanged.
    vcl::TField* plain = Table().FieldByName("p");
    plain->SetAsString("plain bytes, not compressed, and long enough for a header");
    g->Assign(*plain);
    EXPECT_EQ(g->AsString(), "plain bytes, not compressed, and long enough for a header");
    Table().Post();
    EXPECT_EQ(Stored("m"), Compressed(Text(5000), coLZH, 31));
    // LH5 is set on g, yet the column holds the text byte for byte: an assignment from a plain
    // field bypasses compression instead of compressing and expanding again.
    EXPECT_EQ(Stored("g"), "plain bytes, not compressed, and long enough for a header");
}

TEST(CompressedFields, FormFilesKeepTheirSettings) {
    // Must run before form text is read, because a form reader creates its components from
    // registered class names.
    brevix::test::RegisterFormFixtures();
    TempDir dir;
    const std::string path = (dir.Path() + "notes.db");
    RawExec(path, "CREATE TABLE notes (id INTEGER PRIMARY KEY, body MEMO);");

    brevix::test::TTestForm form;
    form.SetName("Form1");
    // The form owns this and the components below, so it frees them, and ownership is also what
    // puts them into the form's text.
    auto* brevixComponent = new TBrevix(&form);
    brevixComponent->SetName("Brevix1");
    auto* connection = new vcl::TSQLiteConnection(&form);
    connection->SetName("Db1");
    connection->SetDatabaseName(path);
    auto* table = new vcl::TSQLiteTable(&form);
    table->SetName("Table1");
    table->SetConnection(connection);
    table->SetTableName("notes");
    auto* body = new TCMemoField(&form);
    body->SetName("Table1Body");
    body->SetFieldName("body");
    body->SetDataSet(table);
    body->SetCompressSource(brevixComponent);
    body->SetCompressionMethod(coLZH5);

    const std::string text = vcl::FormToText(form);
    EXPECT_NE(text.find("object Table1Body: TCMemoField"), std::string::npos) << text;
    EXPECT_NE(text.find("CompressSource = Brevix1"), std::string::npos) << text;
    EXPECT_NE(text.find("CompressionMethod = coLZH5"), std::string::npos) << text;

    brevix::test::TTestForm copy;
    // The text is read into a second form while the first still exists, so the check on
    // CompressSource proves that the name Brevix1 is resolved inside the copy.
    vcl::FormFromText(text, copy);
    auto* body2 = dynamic_cast<TCMemoField*>(copy.FindComponent("Table1Body"));
    ASSERT_NE(body2, nullptr);
    EXPECT_EQ(body2->CompressSource(), copy.FindComponent("Brevix1"));
    EXPECT_EQ(body2->CompressionMethod(), coLZH5);
    EXPECT_TRUE(body2->Transliterate());
    // Comparing the whole text catches a written property that the reader drops or changes, beyond
    // the ones checked singly above.
    EXPECT_EQ(vcl::FormToText(copy), text);
}
