// The compressed memo on a shown form over a table of each back end (an SQLite file, a
// schema on the private PostgreSQL server), driven key by key and with the mouse as a
// user does: what it shows, when it edits, what reaches the column, its focus rules,
// painted copies in a grid of replicated controls, and its form file.
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QPlainTextEdit>

#include <string>
#include <vector>

#include "CompressedDb.h"
#include "db/CDBMemo.h"
#include "vcl/FormFiles.h"
#include "vcl/StringList.h"
#include "vclui/ControlGrid.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/Dialogs.h"
#include "vclui/Memo.h"

using namespace brevix;
using db_test::AnyDb;
using db_test::Backend;
using db_test::Compressed;
using db_test::TempDir;
using vcldb_test::TestDatabase;

namespace {

// The records as the editor shows them (UTF-8, CR LF) and as the file holds them before
// compression (code page 1252).
std::string Repeated(const std::string& line, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += line;
    return s;
}
const std::string kFirst = "First note\r\n" + Repeated("about the caf\xC3\xA9 on the corner\r\n", 6) + "end";
const std::string kFirstStored = "First note\r\n" + Repeated("about the caf\xE9 on the corner\r\n", 6) + "end";
const std::string kSecond = "Second record\r\n" + db_test::Text(300);

// Stores a row with the notes' bytes as they are (NULL when empty), behind the dataset's back.
void StoreRow(TestDatabase& db, int id, const std::string& notes, int amount) {
    db.Exec("INSERT INTO notes (id, Notes, Title, Amount) VALUES (" + std::to_string(id) + ", " +
            (notes.empty() ? std::string("NULL") : db.Bytes(notes)) + ", 'title', " + std::to_string(amount) + ")");
}

// Dark pixels (text) in a rectangle of an image.
int DarkPixels(const QImage& image, const QRect& r) {
    int dark = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            if (qGray(image.pixel(x, y)) < 96) ++dark;
    return dark;
}

// A form with the memo on the Notes column of three records (the third has no text) on
// each back end, a plain memo to move the focus to, and the dataset open.
class MemoForm : public vcltest::FormTest, public ::testing::WithParamInterface<Backend> {
protected:
    void SetUp() override {
        REQUIRE_BACKEND(GetParam());
        Data = std::make_unique<AnyDb>(
            GetParam(), dir, "CREATE TABLE notes (id {key}, Notes MEMO, Title VARCHAR(40), Amount INTEGER);", "notes");
        StoreRow(Data->Database, 1, Compressed(kFirstStored, coLZH5), 10);
        StoreRow(Data->Database, 2, Compressed(kSecond, coLZH5), 20);
        StoreRow(Data->Database, 3, "", 30);
        Table().SetName("Table1");
        FormTest::SetUp();
        Form->SetBounds(0, 0, 420, 330);
        Brevix = new TBrevix(Form.get());
        Brevix->SetName("Brevix1");
        Source = new vcl::TDataSource(Form.get());
        Source->SetName("DataSource1");
        Source->SetDataSet(&Table());
        Memo = new TCDBMemo(Form.get());
        Memo->SetName("CDBMemo1");
        Memo->SetParent(Form.get());
        Memo->SetBounds(8, 8, 300, 120);
        Memo->SetCompressSource(Brevix);
        Memo->SetCompressionMethod(coLZH5);
        Memo->SetDataSource(Source);
        Memo->SetDataField("Notes");
        Other = new vcl::TMemo(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(8, 140, 300, 60);
    }
    void TearDown() override {
        if (Data && Table().Active()) Table().Cancel();
        if (Data) Table().Close();
        FormTest::TearDown();
        vcl::SetSysLocale("en_US");
    }
    // Opens the dataset, shows the form and puts the focus into the memo.
    void Start() {
        Table().Open();
        ShowForm();
        Memo->SetFocus();
        QApplication::processEvents();
        ASSERT_TRUE(Memo->Focused());
    }

    bool EditorReadOnly() { return Memo->vcl::TCustomMemo::ReadOnly(); }
    std::string Stored(int id) { return Data->Value("SELECT Notes FROM notes WHERE id = " + std::to_string(id)); }
    vcl::TDBDataSet& Table() { return Data->Table(); }
    // Saves the form as a picture named for the back end too.
    QImage Picture(const std::string& name) { return SavePng(name + "-" + (IsPg() ? "postgresql" : "sqlite")); }
    bool IsPg() const { return GetParam() == Backend::Pg; }

    TempDir dir;
    std::unique_ptr<AnyDb> Data;
    TBrevix* Brevix = nullptr;
    vcl::TDataSource* Source = nullptr;
    TCDBMemo* Memo = nullptr;
    vcl::TMemo* Other = nullptr;
};

TEST_P(MemoForm, ShowsThePlainTextOfEveryRecordWhileTheFileHoldsCompressOutput) {
    Start();
    ASSERT_NE(Memo->CompressedField(), nullptr);
    EXPECT_EQ(Memo->CompressedField()->Name(), "CDBMemo1Notes");
    EXPECT_EQ(Memo->Field(), Memo->CompressedField());
    // Whoever asks the control for its data link gets the one bound to the column.
    auto* link = reinterpret_cast<vcl::TFieldDataLink*>(Memo->Perform(vcl::CM_GETDATALINK, 0, 0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->Field(), Memo->CompressedField());
    EXPECT_EQ(Memo->Text(), kFirst);
    EXPECT_TRUE(EditorReadOnly());
    Table().Next();
    EXPECT_EQ(Memo->Text(), kSecond);
    Table().Next();
    EXPECT_EQ(Memo->Text(), "");
    Table().First();
    EXPECT_EQ(Memo->Text(), kFirst);
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    EXPECT_NE(Stored(1), kFirstStored);
    EXPECT_EQ(Stored(1), Compressed(kFirstStored, coLZH5));
    EXPECT_TRUE(Record.Boxes.empty());
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(MemoForm, TypingEntersEditStateAndEscapeRestoresTheStoredText) {
    Start();
    Key(Qt::Key_End, Qt::ControlModifier);
    Type("xy");
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    EXPECT_FALSE(EditorReadOnly());
    EXPECT_EQ(Memo->Text(), kFirst + "xy");
    Key(Qt::Key_Escape);
    EXPECT_EQ(Memo->Text(), kFirst);
    // The record is still being edited, with nothing changed.
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    Table().Post();
    EXPECT_EQ(Stored(1), Compressed(kFirstStored, coLZH5));
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(MemoForm, EveryEditingKeyPutsTheRecordIntoEditState) {
    Start();
    struct Case {
        const char* label;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    const Case cases[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, ""},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, ""},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "\b"},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "\r"},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "\r"},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, QString(QChar(22))},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, QString(QChar(24))},
        {"a letter of another script", Qt::Key_Eacute, Qt::NoModifier, QString::fromUtf8("\xC3\xA9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(Table().State(), vcl::dsBrowse);
        QTest::sendKeyEvent(QTest::Click, Window(), c.key, c.text, c.modifiers);
        QApplication::processEvents();
        EXPECT_EQ(Table().State(), vcl::dsEdit);
        Table().Cancel();
    }
    // Keys that only move or select leave the record alone.
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Down, Qt::Key_Home}) Key(key);
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(MemoForm, LeavingTheMemoDoesNotWriteButPostingStoresTheCompressedText) {
    Start();
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Return);
    Type("Na");
    QTest::sendKeyEvent(QTest::Click, Window(), Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier);
    Type("ve");
    const std::string typed = kFirst + "\r\nNa\xC3\xA9ve";
    EXPECT_EQ(Memo->Text(), typed);

    Click(Other, 5, 5);
    ASSERT_TRUE(Other->Focused());
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    EXPECT_FALSE(Memo->CompressedField()->Modified());
    EXPECT_EQ(Memo->CompressedField()->AsString(), kFirst);
    EXPECT_EQ(Memo->Text(), typed);

    Table().Post();
    const std::string stored = kFirstStored + "\r\nNa\xE9ve";
    EXPECT_EQ(Stored(1), Compressed(stored, coLZH5));
    EXPECT_NE(Stored(1), stored);
    // Read back by a dataset of its own.
    Table().Close();
    Table().Open();
    EXPECT_EQ(Memo->Text(), typed);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(MemoForm, ACharacterTheCodePageCannotHoldIsRefusedAtPost) {
    Start();
    Key(Qt::Key_End, Qt::ControlModifier);
    Type("z");  // editing now, so the editor takes what an input method composes
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xE6\x97\xA5"));
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    EXPECT_EQ(Memo->Text(), kFirst + "z\xE6\x97\xA5");
    EXPECT_THROW(Table().Post(), vcl::EDatabaseError);
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    EXPECT_EQ(Stored(1), Compressed(kFirstStored, coLZH5));
}

INSTANTIATE_FOR_BACKENDS(MemoForm);

class MemoWithoutAutoDisplay : public MemoForm {
protected:
    void SetUp() override {
        MemoForm::SetUp();
        if (Data == nullptr) return;  // skipped
        Memo->SetAutoDisplay(false);
    }
};

INSTANTIATE_FOR_BACKENDS(MemoWithoutAutoDisplay);

TEST_P(MemoWithoutAutoDisplay, ShowsTheLabelUntilEnterOrADoubleClick) {
    Start();
    EXPECT_EQ(Memo->Text(), "(Notes)");
    Type("ab");  // dropped: nothing is loaded to edit
    EXPECT_EQ(Memo->Text(), "(Notes)");
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    Key(Qt::Key_Return);
    EXPECT_EQ(Memo->Text(), kFirst);
    EXPECT_EQ(Table().State(), vcl::dsBrowse);

    Table().Next();
    EXPECT_EQ(Memo->Text(), "(Notes)");
    Memo->CompressedField()->SetDisplayLabel("Remarks");
    Table().Prior();
    EXPECT_EQ(Memo->Text(), "(Remarks)");
    DoubleClick(Memo, 20, 20);
    EXPECT_EQ(Memo->Text(), kFirst);

    Table().Next();
    Memo->SetAutoDisplay(true);
    EXPECT_EQ(Memo->Text(), kSecond);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(MemoForm, ATextTooLargeForTheEditorShowsTheMessageAndStaysReadOnly) {
    Memo->SetCapacity(40);
    Start();
    EXPECT_EQ(Memo->Text(), "(Text exceeds memo capacity)");
    EXPECT_TRUE(EditorReadOnly());
    Type("x");
    Key(Qt::Key_Delete);
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    EXPECT_EQ(Memo->Text(), "(Text exceeds memo capacity)");
    // Even in edit state the message never replaces the stored text.
    Table().Edit();
    EXPECT_TRUE(EditorReadOnly());
    Table().Post();
    EXPECT_EQ(Stored(1), Compressed(kFirstStored, coLZH5));
    Table().Last();
    EXPECT_EQ(Memo->Text(), "");
}

TEST_P(MemoForm, AValueThatCannotBeExpandedFailsTheMoveToItsRecord) {
    std::string damaged = Compressed(kSecond, coLZH5);
    damaged[damaged.size() - 3] = static_cast<char>(damaged[damaged.size() - 3] ^ 0x5A);
    Data->Exec("UPDATE notes SET Notes = " + Data->Database.Bytes(damaged) + " WHERE id = 2");
    Start();
    EXPECT_ANY_THROW(Table().Next());
    Table().First();
    EXPECT_EQ(Memo->Text(), kFirst);
}

// The memo on a column that is not a blob: no compressed field (no CompressSource), the
// field's own text, written into the record when the memo is left.
class MemoOnANumber : public MemoForm {
protected:
    void SetUp() override {
        MemoForm::SetUp();
        if (Data == nullptr) return;  // skipped
        Memo->SetCompressSource(nullptr);
        Memo->SetDataField("Amount");
    }
};

INSTANTIATE_FOR_BACKENDS(MemoOnANumber);

TEST_P(MemoOnANumber, RejectedCharactersBeepAndLeavingWritesTheRecord) {
    Start();
    EXPECT_EQ(Memo->CompressedField(), nullptr);
    EXPECT_EQ(Memo->Text(), "10");
    Key(Qt::Key_End);
    Type("5x");
    EXPECT_EQ(Record.Beeps, std::vector<unsigned>{0});
    EXPECT_EQ(Memo->Text(), "105");
    EXPECT_EQ(Table().FieldByName("Amount")->AsInteger(), 10);
    Click(Other, 5, 5);
    EXPECT_EQ(Table().FieldByName("Amount")->AsInteger(), 105);
    Table().Post();
    EXPECT_EQ(Data->Value("SELECT Amount FROM notes WHERE id = 1"), "105");
}

TEST_P(MemoOnANumber, AValueTheFieldRefusesKeepsTheFocusInTheMemo) {
    Start();
    Key(Qt::Key_End);
    Type("-");  // "10-" is no number
    Click(Other, 5, 5);
    ASSERT_EQ(Record.Exceptions.size(), 1u);
    EXPECT_TRUE(Memo->Focused());
    EXPECT_EQ(Memo->Text(), "10-");
    EXPECT_EQ(Table().FieldByName("Amount")->AsInteger(), 10);
}

TEST_P(MemoForm, WithAFarEastLocaleTheFocusedEditorTakesInputMethodText) {
    vcl::SetSysLocale("ja_JP.UTF-8");
    Start();
    EXPECT_FALSE(EditorReadOnly());
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    Key(Qt::Key_End, Qt::ControlModifier);
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("\xC3\xA9t\xC3\xA9"));  // été, composed
    QApplication::sendEvent(QApplication::focusWidget(), &commit);
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    EXPECT_EQ(Memo->Text(), kFirst + "\xC3\xA9t\xC3\xA9");

    // Elsewhere the editor stays read-only until the record is edited.
    Table().Cancel();
    Click(Other, 5, 5);
    vcl::SetSysLocale("de_DE.UTF-8");
    Click(Memo, 5, 5);
    EXPECT_TRUE(EditorReadOnly());
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_P(MemoForm, ReadOnlyKeepsTheRecordFromEditing) {
    Memo->SetReadOnly(true);
    Start();
    Type("q");
    Key(Qt::Key_Delete);
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    EXPECT_EQ(Memo->Text(), kFirst);
    EXPECT_TRUE(EditorReadOnly());
}

// The memo in the live panel of a grid of replicated controls bound to the dataset: the
// other rows are its painted copies of their records.
class MemoInAGrid : public MemoForm {
protected:
    void SetUp() override {
        MemoForm::SetUp();
        if (Data == nullptr) return;  // skipped
        Grid = new vcl::TControlGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetPanelHeight(90);
        Grid->SetRowCount(3);
        Grid->SetBounds(8, 8, 404, Grid->Height());
        Memo->SetParent(Grid->Panel());
        Memo->SetBounds(4, 4, 380, 80);
        Memo->SetScrollBars(vcl::ssVertical);
        Other->SetTop(290);
        Grid->OnSetActiveRecord = [this](vcl::TObject*, int record) { Table().SetRecNo(record + 1); };
        Grid->OnChangeRecord = [this](vcl::TObject*, int record) {
            Table().SetRecNo(record + 1);
            Grid->SetCurrentRecord(record);
        };
    }
    void StartGrid() {
        Table().Open();
        Grid->SetRecordCount(Table().RecordCount());
        ShowForm();
    }
    // Dark pixels in the memo's place in a row of the grid.
    int TextInRow(const QImage& image, int row) {
        const QPoint origin = Grid->Handle()->mapTo(Form->Handle(), QPoint(0, 0));
        return DarkPixels(image, QRect(origin.x() + 8, origin.y() + row * 90 + 8, 330, 70));
    }

    vcl::TControlGrid* Grid = nullptr;
};

INSTANTIATE_FOR_BACKENDS(MemoInAGrid);

TEST_P(MemoInAGrid, RowsOfOtherRecordsShowTheirTextAsCopies) {
    StartGrid();
    const QImage image = Picture("cdbmemo-grid");
    EXPECT_GT(TextInRow(image, 0), 150);  // the live memo, record 1
    EXPECT_GT(TextInRow(image, 1), 150);  // a copy of record 2
    EXPECT_LT(TextInRow(image, 2), 20);   // record 3 has no text
    EXPECT_EQ(Table().RecNo(), 1);
    EXPECT_EQ(Memo->Text(), kFirst);
    EXPECT_TRUE(Record.Exceptions.empty());

    // A larger font: the hidden editor is made again, so the copies grow with it.
    auto firstLineWidth = [&](const QImage& img) {
        const QPoint origin = Grid->Handle()->mapTo(Form->Handle(), QPoint(0, 0));
        int right = 0;
        for (int y = origin.y() + 90 + 8; y < origin.y() + 90 + 22; ++y)
            for (int x = origin.x() + 8; x < origin.x() + 390; ++x)
                if (qGray(img.pixel(x, y)) < 96) right = std::max(right, x);
        return right - origin.x();
    };
    const int before = firstLineWidth(image);
    Memo->Font()->SetSize(Memo->Font()->Size() * 2);
    Grid->Invalidate();
    const QImage larger = Picture("cdbmemo-grid-larger");
    EXPECT_GT(firstLineWidth(larger), before * 3 / 2);

    // Without AutoDisplay the copies show the label, not the text.
    Memo->SetAutoDisplay(false);
    Grid->Invalidate();
    const QImage labels = Picture("cdbmemo-grid-labels");
    EXPECT_GT(TextInRow(labels, 1), 10);
    EXPECT_LT(TextInRow(labels, 1), TextInRow(image, 1) / 2);
}

TEST_P(MemoForm, AFormWithTheMemoOnARecordShowsItsText) {
    Start();
    const QImage shown = Picture("cdbmemo-record");
    const QPoint at = Memo->Handle()->mapTo(Form->Handle(), QPoint(0, 0));
    const QRect inside(at.x() + 4, at.y() + 4, Memo->Width() - 8, Memo->Height() - 8);
    EXPECT_GT(DarkPixels(shown, inside), 200);
    Table().Last();
    const QImage empty = Picture("cdbmemo-empty-record");
    EXPECT_LT(DarkPixels(empty, inside), 20);
}

TEST(CDBMemoProperties, AreStoredWhenTheyDifferFromTheirDefaults) {
    vcl::TForm form(nullptr);
    form.SetName("Form1");
    auto* memo = new TCDBMemo(&form);
    memo->SetName("CDBMemo1");
    memo->SetParent(&form);
    const std::string plain = vcl::FormToText(form);
    EXPECT_NE(plain.find("CompressionMethod = coNone"), std::string::npos) << plain;  // always stored
    EXPECT_EQ(plain.find("AutoDisplay"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("ReadOnly"), std::string::npos) << plain;
    memo->SetAutoDisplay(false);
    memo->SetReadOnly(true);
    memo->SetCompressionMethod(coRLE);
    memo->SetWordWrap(false);
    const std::string text = vcl::FormToText(form);
    for (const char* line : {"AutoDisplay = False", "ReadOnly = True", "CompressionMethod = coRLE", "WordWrap = False"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("Lines"), std::string::npos) << text;  // the text comes from the column

    vcl::TForm copy(nullptr);
    vcl::FormFromText(text, copy);
    auto* read = dynamic_cast<TCDBMemo*>(copy.FindComponent("CDBMemo1"));
    ASSERT_NE(read, nullptr);
    EXPECT_FALSE(read->AutoDisplay());
    EXPECT_TRUE(read->ReadOnly());
    EXPECT_EQ(read->CompressionMethod(), coRLE);
    EXPECT_FALSE(read->WordWrap());
    EXPECT_EQ(vcl::FormToText(copy), text);
}

// A designer's form: the memo with its connection, dataset, data source and TBrevix,
// saved in design state and loaded at run time.
using CDBMemoFormFile = vcldb_test::BackendTest;
INSTANTIATE_FOR_BACKENDS(CDBMemoFormFile);

TEST_P(CDBMemoFormFile, TheSavedFieldIsAdoptedAtRunTimeAndTheColumnStaysCompressed) {
    vcltest::Recorder record;
    record.Install(true);
    TestDatabase database(GetParam(), dir);
    database.Exec("CREATE TABLE notes (id {key}, Notes MEMO); INSERT INTO notes (id) VALUES (1);");
    std::string text;
    {
        vcl::TForm designed(nullptr);
        designed.SetName("Form1");
        designed.SetDesigning(true);
        vcl::TDBConnection& connection = database.PlaceConnection(designed);
        connection.SetName("Db1");
        vcl::TDBDataSet* table = &TestDatabase::PlaceTable(designed, connection, "notes");
        table->SetName("Table1");
        auto* source = new vcl::TDataSource(&designed);
        source->SetName("DataSource1");
        source->SetDataSet(table);
        auto* brevix = new TBrevix(&designed);
        brevix->SetName("Brevix1");
        auto* memo = new TCDBMemo(&designed);
        memo->SetName("CDBMemo1");
        memo->SetParent(&designed);
        memo->SetCompressSource(brevix);
        memo->SetCompressionMethod(coLZH5);
        memo->SetDataSource(source);
        memo->SetDataField("Notes");
        ASSERT_NE(memo->CompressedField(), nullptr);
        table->Open();
        text = vcl::FormToText(designed);
        table->Close();
    }
    EXPECT_NE(text.find("object CDBMemo1Notes: TCMemoField"), std::string::npos) << text;
    EXPECT_NE(text.find("CompressSource = Brevix1"), std::string::npos) << text;
    EXPECT_NE(text.find("CompressionMethod = coLZH5"), std::string::npos) << text;
    EXPECT_NE(text.find("DataField = 'Notes'"), std::string::npos) << text;
    EXPECT_NE(text.find("object CDBMemo1: TCDBMemo"), std::string::npos) << text;

    // In the designer, with the dataset closed, the memo shows its own name.
    {
        vcl::TForm designer(nullptr);
        designer.SetDesigning(true);
        std::string closed = text;
        const size_t active = closed.find("Active = True\n");
        ASSERT_NE(active, std::string::npos);
        closed.erase(closed.rfind('\n', active) + 1, closed.find('\n', active) - closed.rfind('\n', active));
        vcl::FormFromText(closed, designer);
        auto* memo = dynamic_cast<TCDBMemo*>(designer.FindComponent("CDBMemo1"));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Text(), "CDBMemo1");
    }

    auto form = std::make_unique<vcl::TForm>(nullptr);
    vcl::FormFromText(text, *form);
    auto* memo = dynamic_cast<TCDBMemo*>(form->FindComponent("CDBMemo1"));
    auto* field = dynamic_cast<TCMemoField*>(form->FindComponent("CDBMemo1Notes"));
    auto* table = dynamic_cast<vcl::TDBDataSet*>(form->FindComponent("Table1"));
    ASSERT_TRUE(memo && field && table);
    EXPECT_EQ(memo->CompressedField(), field);
    EXPECT_EQ(field->CompressSource(), form->FindComponent("Brevix1"));
    EXPECT_EQ(field->CompressionMethod(), coLZH5);
    EXPECT_EQ(table->FindField("Notes"), field);
    ASSERT_TRUE(table->Active());

    // Typed as a user does, then posted: the file holds Compress output.
    form->SetBounds(0, 0, 400, 200);
    memo->SetBounds(8, 8, 300, 150);
    form->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Handle()));
    memo->SetFocus();
    QApplication::processEvents();
    const std::string typed = db_test::Text(120);
    QTest::keyClicks(QApplication::focusWidget(), "Kept compressed");
    QApplication::processEvents();
    EXPECT_EQ(memo->Text(), "Kept compressed");
    EXPECT_EQ(table->State(), vcl::dsEdit);
    memo->SetText(memo->Text() + " " + typed);  // the rest set in one piece
    table->Post();
    const std::string stored = "Kept compressed " + typed;
    EXPECT_EQ(database.Value("SELECT Notes FROM notes WHERE id = 1"), Compressed(stored, coLZH5));
    // The brevix tool, in a process of its own, expands the column to the text.
    db_test::WriteFile(dir.Path() + "stored.bvx", database.Value("SELECT Notes FROM notes WHERE id = 1"));
    ASSERT_EQ(db_test::RunTool("expand -f " + dir.Path() + "stored.bvx -o " + dir.Path() + "stored.txt"), 0);
    EXPECT_EQ(db_test::ReadFile(dir.Path() + "stored.txt"), stored);
    table->Close();
    form.reset();
    EXPECT_TRUE(record.Exceptions.empty());
    vcltest::Recorder::Remove();
}

}  // namespace
