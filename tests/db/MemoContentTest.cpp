// What the compressed memo keeps of a stored value, on each back end: text given through
// the field as a plain memo field takes it, bytes of another code page that nobody
// edited, notes with bare line feeds, and text past the editor's capacity. The control is
// driven by keys and the mouse; the brevix tool, in a process of its own, reads the column.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include <string>

#include "CompressedDb.h"
#include "db/CDBMemo.h"
#include "vcl/StringList.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/Memo.h"

using namespace brevix;
using db_test::AnyDb;
using db_test::Backend;
using db_test::Compressed;
using db_test::TempDir;

namespace {

// A form with the compressed memo on column Notes of row 1 and a plain memo field on
// column Plain, on a connection of the given code page; the dataset is opened by Start.
class MemoContent : public vcltest::FormTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        REQUIRE_BACKEND(GetParam());
        Data = std::make_unique<AnyDb>(GetParam(), dir,
                                       "CREATE TABLE notes (id {key}, Notes MEMO, Plain MEMO);"
                                       "INSERT INTO notes (id) VALUES (1);",
                                       "notes");
        FormTest::SetUp();
        Form->SetBounds(0, 0, 420, 260);
        Brevix = new TBrevix(Form.get());
        Source = new vcl::TDataSource(Form.get());
        Source->SetDataSet(&Table());
        Memo = new TCDBMemo(Form.get());
        Memo->SetName("CDBMemo1");
        Memo->SetParent(Form.get());
        Memo->SetBounds(8, 8, 300, 120);
        Memo->SetCompressSource(Brevix);
        Memo->SetCompressionMethod(coLZH5);
        Memo->SetDataSource(Source);
        Memo->SetDataField("Notes");
        Plain = new vcl::TMemoField(&Table());
        Plain->SetFieldName("Plain");
        Plain->SetDataSet(&Table());
    }
    void TearDown() override {
        if (Data && Table().Active()) Table().Cancel();
        if (Data) Table().Close();
        FormTest::TearDown();
    }
    void Start(int codePage) {
        Data->Connection().SetCodePage(codePage);
        Table().Open();
        if (!Shown) ShowForm();
        Shown = true;
        Memo->SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(Memo->Focused());
    }
    // Stores bytes as the Notes value, compressed, behind the dataset's back.
    void StoreNotes(const std::string& plain) {
        Data->Exec("UPDATE notes SET Notes = " + Data->Database.Bytes(Compressed(plain, coLZH5)) + " WHERE id = 1");
    }
    std::string Stored(const std::string& column) { return Data->Value("SELECT " + column + " FROM notes"); }
    // The Notes column as the brevix tool expands it.
    std::string NotesByTool() {
        db_test::WriteFile(dir.Path() + "stored.bvx", Stored("Notes"));
        EXPECT_EQ(db_test::RunTool("expand -f " + dir.Path() + "stored.bvx -o " + dir.Path() + "stored.txt"), 0);
        return db_test::ReadFile(dir.Path() + "stored.txt");
    }
    vcl::TDBDataSet& Table() { return Data->Table(); }
    TCMemoField* Notes() {
        return Memo->CompressedField() ? static_cast<TCMemoField*>(Memo->CompressedField()) : nullptr;
    }

    TempDir dir;
    bool Shown = false;
    std::unique_ptr<AnyDb> Data;
    TBrevix* Brevix = nullptr;
    vcl::TDataSource* Source = nullptr;
    TCDBMemo* Memo = nullptr;
    vcl::TMemoField* Plain = nullptr;
};

INSTANTIATE_FOR_BACKENDS(MemoContent);

// Words with no line break, that the coders can shrink.
std::string Filler(size_t n) {
    std::string s;
    while (s.size() < n) s += "stored memo value ";
    s.resize(n);
    return s;
}

const std::string kLine = "and the caf\xC3\xA9 on the corner, twice as long as needed\n";

TEST_P(MemoContent, TheFieldTakesAndGivesTextAsAPlainMemoFieldDoes) {
    struct Case {
        int codePage;
        std::string stored;  // what both columns hold, before compression for Notes
    };
    const Case cases[] = {
        {1252, "Na\xEFve \x80 5\r\nand the caf\xE9 on the corner, twice as long as needed\r\n"},
        {65001, "Na\xC3\xAFve \xE2\x82\xAC 5\r\n" + std::string(kLine.substr(0, kLine.size() - 1)) + "\r\n"},
    };
    const std::string text = "Na\xC3\xAFve \xE2\x82\xAC 5\n" + kLine;
    const std::string shown = "Na\xC3\xAFve \xE2\x82\xAC 5\r\n" + kLine.substr(0, kLine.size() - 1) + "\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        if (Table().Active()) Table().Close();
        Start(c.codePage);
        ASSERT_NE(Notes(), nullptr);
        Table().Edit();
        Notes()->SetAsString(text);
        Plain->SetAsString(text);
        Table().Post();
        // Both columns hold the same text bytes; Notes compressed, as the tool reads it.
        EXPECT_EQ(Stored("Plain"), c.stored);
        EXPECT_EQ(NotesByTool(), c.stored);
        EXPECT_EQ(Notes()->AsString(), Plain->AsString());
        EXPECT_EQ(Notes()->AsString(), shown);
        EXPECT_EQ(Notes()->AsVariant().AsString(), shown);
        // The control shows the text once, with no second conversion.
        EXPECT_EQ(Memo->Text(), shown);
        // Bytes stay bytes: the size, streams and string lists see the stored text.
        EXPECT_EQ(Notes()->BlobSize(), static_cast<int64_t>(c.stored.size()));
        vcl::TMemoryStream out;
        Notes()->SaveToStream(out);
        EXPECT_EQ(std::string(static_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size())), c.stored);
        vcl::TStringList lines;
        lines.Assign(*Notes());
        EXPECT_EQ(lines.Text(), c.stored);
        // A variant set goes through the code page too.
        Table().Edit();
        Notes()->SetAsVariant(vcl::TVariant(text));
        Table().Post();
        EXPECT_EQ(NotesByTool(), c.stored);
    }
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(MemoContent, BytesOfAnotherCodePageSurviveAnEditElsewhere) {
    struct Case {
        const char* label;
        int codePage;
        std::string stored;
    };
    const std::string rest = "\r\n" + Filler(200);
    const Case cases[] = {
        {"1252 bytes in a UTF-8 column", 65001, "Caf\xE9 cr\xE8me \xC3(" + rest},
        {"bytes 1252 leaves undefined, and a no-break space", 1252, "code \x81\x8D\x8F\x90\x9D and\xA0space" + rest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (Table().Active()) Table().Close();
        StoreNotes(c.stored);
        Start(c.codePage);
        Key(Qt::Key_End, Qt::ControlModifier);
        Type("!");
        ASSERT_EQ(Table().State(), vcl::dsEdit);
        Table().Post();
        EXPECT_EQ(NotesByTool(), c.stored + "!");
    }
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(MemoContent, TypingAtTheEndOfANoteWithBareLineFeedsAppends) {
    StoreNotes("one\ntwo\n" + Filler(100) + "\nlast");
    Start(1252);
    Key(Qt::Key_End, Qt::ControlModifier);
    Type("xy");
    const std::string expected = "one\r\ntwo\r\n" + Filler(100) + "\r\nlastxy";
    EXPECT_EQ(Memo->Text(), expected);
    Table().Post();
    EXPECT_EQ(NotesByTool(), expected);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(MemoContent, TextPastTheEditorsCapacityIsRefusedWhenEntered) {
    const std::string note = Filler(100);
    StoreNotes(note);
    Memo->SetCapacity(note.size() + 3);
    Start(1252);
    Key(Qt::Key_End, Qt::ControlModifier);
    Type("abcde");
    EXPECT_EQ(Memo->Text(), note + "abc");
    ASSERT_EQ(Record.Boxes.size(), 2u);
    EXPECT_NE(Record.Boxes[0].second.find("capacity"), std::string::npos) << Record.Boxes[0].second;
    // A paste that does not fit goes in not at all, and says so.
    Key(Qt::Key_Backspace);
    QGuiApplication::clipboard()->setText("pasted");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Memo->Text(), note + "ab");
    EXPECT_EQ(Record.Boxes.size(), 3u);
    QGuiApplication::clipboard()->setText("z");
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Memo->Text(), note + "abz");
    Table().Post();
    EXPECT_EQ(NotesByTool(), note + "abz");
    // The field itself takes any length: the bound is the editor's.
    Table().Edit();
    Notes()->SetAsString(note + note);
    Table().Post();
    EXPECT_EQ(NotesByTool(), note + note);
    EXPECT_EQ(Memo->Text(), "(Text exceeds memo capacity)");
    EXPECT_TRUE(Record.Exceptions.empty());
}

}  // namespace
