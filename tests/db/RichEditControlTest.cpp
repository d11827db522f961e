// The compressed rich edit driven as a user drives it, over a table of each back end: documents
// stored compressed load with their formatting, typing and the editing keys put the
// record into edit state without reloading what the user sees, leaving the control
// writes the compressed document into the record, and a form is grabbed as a picture.
#include <QClipboard>
#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include "CompressedDb.h"
#include "db/CDBRichEdit.h"
#include "vcldb/BlobStream.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/Memo.h"
#include "vclui/RichTextDescription.h"
#include "vclui/RichTextFiles.h"
#include "vclui/RtfReader_p.h"
#include "vcl/FormFiles.h"

using namespace db_test;
using brevix::TCDBRichEdit;
using brevix::test::Describe;

namespace {

// Each test opens a table of stored documents, drives the bound control with key and mouse events,
// and then compares three things: the text the editor shows, the state of the dataset, and the
// bytes in the column. Expected column bytes are made by running Compressed over the document the
// control saves, or over a literal where the exact text matters. Rows go in through SQL before the
// table opens, so loading is tested apart from saving. Caret positions count characters of the
// visible text: in "plain bold text" the bold word covers 6 to 9 and the line ends at 15.
const std::string kDocument =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 plain {\\b bold} text\\par second line\\par}";

// A form with the rich edit on column m of a table whose rows hold documents stored
// compressed, a data source, and a plain memo to move the focus to. The column's
// compressed field is made here and handed to the control through the dataset.
class RichEditControl : public vcltest::FormTest, public ::testing::WithParamInterface<Backend> {
protected:
    // Nothing is bound here, so a test can still change the control before it calls Open. If the
    // back end is not available, db stays null, and RichEditSubstitution::SetUp depends on that to
    // recognise a skipped test.
    void SetUp() override {
        REQUIRE_BACKEND(GetParam());
        FormTest::SetUp();
        db = std::make_unique<AnyDb>(GetParam(), dir, "CREATE TABLE t (id {key}, m MEMO, n TEXT, k INTEGER);");
        // Made while the table is closed, so that opening it finds a field for m already there.
        // The table is passed as the owner, and TearDown does not delete the field itself.
        Field = new brevix::TCMemoField(&Table());
        Field->SetFieldName("m");
        Field->SetDataSet(&Table());
        Field->SetCompressSource(&Brevix);
        Field->SetCompressionMethod(brevix::coLZH5);
        Source = new vcl::TDataSource(Form.get());
        Source->SetDataSet(&Table());
        Edit = new TCDBRichEdit(Form.get());
        Edit->SetName("CDBRichEdit1");
        Edit->SetParent(Form.get());
        Edit->SetBounds(8, 8, 360, 160);
        Edit->SetCompressSource(&Brevix);
        Edit->SetCompressionMethod(brevix::coLZH5);
        Other = new vcl::TMemo(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(8, 200, 200, 60);
    }
    // The form goes first because its data source and rich edit still point at the table, which
    // must be alive while they are destroyed.
    void TearDown() override {
        Form.reset();
        db.reset();
        FormTest::TearDown();
    }

    // Stores rows (id, plain document) compressed with LH5, then binds and opens.
    void Open(const std::vector<std::string>& documents) {
        // Ids start at 1, so Column() with its default argument reads the row of documents[0].
        for (size_t i = 0; i < documents.size(); ++i)
            InsertRaw(static_cast<int>(i + 1), Compressed(documents[i], brevix::coLZH5));
        // Binding comes before opening. RichEditSubstitution uses the same order, and there the
        // column has no field until the control supplies one.
        Bind();
        Table().Open();
    }
    void Bind() {
        Edit->SetDataSource(Source);
        Edit->SetDataField("m");
    }
    // Writes through SQL, past the dataset and its fields, so the bytes arrive exactly as given.
    // Column n is 'x' in each row and k stays null; the tests on plain columns count on both.
    void InsertRaw(int id, const std::string& stored) {
        db->Exec("INSERT INTO t (id, m, n) VALUES (" + std::to_string(id) + ", " + db->Database.Bytes(stored) +
                 ", 'x')");
    }
    // The click moves the caret, so a test that needs a certain position calls PlaceCaret after
    // this, not before. A failed ASSERT in here ends only this helper, not the test that called
    // it.
    void Focus() {
        ShowForm();
        Click(Edit, 40, 10);
        ASSERT_TRUE(Edit->Focused());
    }
    // The bytes the record holds for the column now (its edit buffer while editing).
    std::string StoredInRecord() {
        // Without translation: the platform stream would read the coded bytes as text.
        Field->SetTransliterate(false);
        // The plain blob stream is used on purpose: it hands over the coded bytes, where reading
        // through AsString would expand them.
        vcl::TBlobStream stream(Field, vcl::bmRead);
        std::string bytes = vcldb_test::ReadAll(stream);
        // The control shares this field, so translation must be on again before anything else
        // reads the column.
        Field->SetTransliterate(true);
        return bytes;
    }
    std::string Column(int id = 1) { return db->Value("SELECT m FROM t WHERE id = " + std::to_string(id)); }
    vcl::TDBDataSet& Table() { return db->Table(); }
    QTextDocument& Document() { return *Edit->Editor()->document(); }
    int Caret() { return Edit->Editor()->textCursor().position(); }
    void PlaceCaret(int position) {
        QTextCursor cursor = Edit->Editor()->textCursor();
        cursor.setPosition(position);
        Edit->Editor()->setTextCursor(cursor);
    }
    // QTextCursor::charFormat describes the character before the cursor, hence the step of one.
    // Bold(6) puts the cursor at 7 and so reports on the "b" of "bold".
    bool Bold(int position) {
        QTextCursor cursor(&Document());
        cursor.setPosition(position + 1);
        return cursor.charFormat().font().bold();
    }

    TempDir dir;
    std::unique_ptr<AnyDb> db;
    // The form's components and the field hold pointers to this object. It has no owner and lives
    // as long as the fixture, so it is still there when TearDown destroys them.
    brevix::TBrevix Brevix{nullptr};
    // This pointer and the three below do not own what they point to: the field is made for the
    // table, the others for the form. They are not valid after TearDown.
    brevix::TCMemoField* Field = nullptr;
    vcl::TDataSource* Source = nullptr;
    TCDBRichEdit* Edit = nullptr;
    vcl::TMemo* Other = nullptr;
};

INSTANTIATE_FOR_BACKENDS(RichEditControl);

TEST_P(RichEditControl, ShowsEachRecordsDocumentReadOnlyUntilEditing) {
    Open({kDocument, "{\\rtf1 {\\i other} record\\par}"});
    EXPECT_EQ(Edit->Lines()->Text(), "plain bold text\r\nsecond line\r\n");
    EXPECT_TRUE(Bold(6));
    EXPECT_FALSE(Bold(2));
    EXPECT_TRUE(Edit->Editor()->isReadOnly());
    EXPECT_EQ(Edit->Field(), Field);

    Table().Next();
    EXPECT_EQ(Edit->Lines()->Text(), "other record\r\n");
    // Closing empties the display and makes Field() answer null, although the field object made by
    // the fixture has not been deleted.
    Table().Close();
    EXPECT_EQ(Edit->Text(), "");
    EXPECT_EQ(Edit->Field(), nullptr);
}

TEST_P(RichEditControl, TypingTheFirstCharacterKeepsTheCaretAndDoesNotReload) {
    Open({kDocument});
    Focus();
    PlaceCaret(8);  // inside "bold"
    // Counting starts after the document has loaded, so the one change expected below is the typed
    // character. A reload on entering edit state would add another.
    int changes = 0;
    Edit->OnChange = [&](vcl::TObject*) { ++changes; };

    Type("X");
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    EXPECT_EQ(changes, 1) << "entering edit state reloaded the document";
    EXPECT_EQ(Edit->Lines()->Get(0), "plain boXld text");
    // The X went in at position 8, after "plain bo", and the caret moved one past it. A replaced
    // document would have lost that position.
    EXPECT_EQ(Caret(), 9);
    EXPECT_TRUE(Bold(8)) << "the typed character lost the formatting at the caret";
    EXPECT_FALSE(Edit->Editor()->isReadOnly());
    // Undo still knows the typing: the document was never replaced.
    EXPECT_TRUE(Document().isUndoAvailable());

    // Escape drops the edit and shows the stored document again.
    Key(Qt::Key_Escape);
    EXPECT_EQ(Edit->Lines()->Get(0), "plain bold text");
}

TEST_P(RichEditControl, EditingKeysEnterEditState) {
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        // The first line expected after the key, with the caret at 5, between "plain" and the
        // space. Delete takes the space, Backspace takes the "n", and Enter leaves "plain" alone
        // on the line. Ctrl+X has no selection to cut, so the text stays as it was, yet the record
        // still enters edit state.
        const char* line;
    } cases[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "plainbold text"},
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, "plai bold text"},
        {"Enter", Qt::Key_Return, Qt::NoModifier, "plain"},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier, "plain bold text"},
    };
    Open({kDocument});
    Focus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceCaret(5);
        Key(c.key, c.modifiers);
        EXPECT_EQ(Table().State(), vcl::dsEdit);
        EXPECT_EQ(Edit->Lines()->Get(0), c.line);
        // Cancel brings the stored document back, so each case starts from the same text whatever
        // the previous key removed.
        Table().Cancel();
        EXPECT_EQ(Edit->Lines()->Get(0), "plain bold text");
        EXPECT_TRUE(Edit->Editor()->isReadOnly());
    }
    // Keys that only move do not.
    Key(Qt::Key_Right);
    Key(Qt::Key_End);
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
}

TEST_P(RichEditControl, LeavingAfterAnEditWritesTheCompressedDocumentAtOnce) {
    Open({kDocument});
    Focus();
    PlaceCaret(0);
    Type("New ");
    // Typing puts the dataset into edit state but leaves the field alone. The document is
    // compressed and handed over only when the control is left or the record is posted.
    EXPECT_EQ(Field->Modified(), false) << "written before leaving";

    Click(Other, 5, 5);
    ASSERT_TRUE(Other->Focused());
    // Leaving the control fills the record's edit buffer and does not post it, so the row in the
    // database is still the old one here.
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    const std::string document = Edit->SaveDocument();
    EXPECT_NE(document.find("New plain "), std::string::npos) << document;
    EXPECT_NE(document.find("\\b bold}"), std::string::npos) << document;
    // The same value seen from both sides: the raw stream gives the compressed bytes, while
    // AsString on the next line gives the expanded document.
    EXPECT_EQ(StoredInRecord(), Compressed(document, brevix::coLZH5));
    EXPECT_EQ(Field->AsString(), document);

    Table().Post();
    EXPECT_EQ(Column(), Compressed(document, brevix::coLZH5));
    EXPECT_EQ(Edit->Lines()->Get(0), "New plain bold text");
    // The four characters of "New " moved the bold word from 6 to 10.
    EXPECT_TRUE(Bold(10));
}

TEST_P(RichEditControl, ANonBlobColumnShowsItsTextAndIsWrittenOnLeaving) {
    Open({kDocument});
    // While compressing, a column bound to a plain field is refused with the warning.
    Edit->SetDataField("n");
    ASSERT_EQ(Record.Boxes.size(), 1u);
    EXPECT_NE(Record.Boxes[0].second.find("already has a non-compressed\rfield called 'n'"), std::string::npos);
    // The refusal clears the column name as well, so the control is left unbound and not half
    // attached to n.
    EXPECT_EQ(Edit->DataField(), "");
    // Without a compress source the control accepts a plain field, and the same column name that
    // was refused above now binds.
    Edit->SetCompressSource(nullptr);
    Edit->SetDataField("n");
    EXPECT_EQ(Edit->Text(), "x");
    Focus();
    Edit->SelectAll();
    Type("typed");
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    Click(Other, 5, 5);
    // The text reaches the field on leaving, before Post, just as it does for a compressed column.
    EXPECT_EQ(Table().FieldByName("n")->AsString(), "typed");
    Table().Post();
    EXPECT_EQ(db->Value("SELECT n FROM t WHERE id = 1"), "typed");
}

TEST_P(RichEditControl, ACharacterTheFieldRejectsBeepsAndIsDropped) {
    Open({kDocument});
    Edit->SetCompressSource(nullptr);
    // k is an integer column, so its field decides which characters are accepted. It is null in
    // the row, which is why the single digit typed at the end is the whole text.
    Edit->SetDataField("k");
    Focus();
    Type("a");
    // The accented letter takes two bytes in UTF-8 but must count as one rejected character:
    // together with the "a" that makes two beeps, not three.
    QTest::sendKeyEvent(QTest::Click, Window(), Qt::Key_unknown, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier);
    EXPECT_EQ(Record.Beeps.size(), 2u);
    // A rejected character must not put the record into edit state; the accepted "7" below does.
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    Type("7");
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    EXPECT_EQ(Edit->Text(), "7");
}

TEST_P(RichEditControl, AFailedWriteOnLeavingKeepsTheFocus) {
    Open({kDocument});
    Focus();
    PlaceCaret(0);
    Type("Z");
    // The next compression fails as a full disk would.
    Edit->SetCompressionMethod(brevix::coCustom);
    // Field and control are switched together so that both name the same method. coCustom passes
    // the work to OnCompress, which gives the test a place to throw.
    Field->SetCompressionMethod(brevix::coCustom);
    Brevix.OnCompress = [](vcl::TStream&, vcl::TStream&, std::string&, int32_t&, int32_t&) {
        throw vcl::EWriteError("disk full");
    };
    Click(Other, 5, 5);
    // The exception stops the change of focus and is recorded by the fixture instead of ending the
    // test. The typed "Z" is still in the editor, so the user loses nothing and can try again.
    EXPECT_TRUE(Edit->Focused());
    ASSERT_EQ(Record.Exceptions.size(), 1u);
    EXPECT_EQ(Record.Exceptions[0].second, "disk full");
    EXPECT_EQ(Edit->Lines()->Get(0), "Zplain bold text");
}

TEST_P(RichEditControl, TheSameStoredValueReadsAsRichOrPlainTextByPlainText) {
    Open({kDocument});
    Edit->SetPlainText(true);
    // Refresh loads the record again, so the same stored bytes are now shown under the new
    // setting: as RTF source in one line here, and as formatted text after the next switch.
    Table().Refresh();
    EXPECT_EQ(Edit->Lines()->Get(0),
              "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}\\f0\\fs20 plain {\\b bold} text\\par second line\\par}");
    Edit->SetPlainText(false);
    Table().Refresh();
    EXPECT_EQ(Edit->Lines()->Text(), "plain bold text\r\nsecond line\r\n");

    // With PlainText the column holds the plain text in the dataset's code page, as a memo
    // keeps it, so the memo control and other readers of the column see the same text.
    Edit->SetPlainText(true);
    Table().Refresh();
    Focus();
    Edit->SelectAll();
    for (const QChar c : QString::fromUtf8("Grüße"))
        QTest::sendKeyEvent(QTest::Click, Window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    Type("\nzwei");
    // Posted while the control still has the focus, so the pending text has to be fetched from the
    // editor as part of Post.
    Table().Post();
    EXPECT_EQ(Edit->SaveDocument(), "Grüße\r\nzwei\r\n");
    // SaveDocument gives UTF-8, while the column holds one byte for each letter: FC for "ü" and DF
    // for "ß". The literal is split before the "e" because a hex escape would otherwise take it in
    // as a further digit.
    EXPECT_EQ(Column(), Compressed("Gr\xFC\xDF"
                                   "e\r\nzwei\r\n",
                                   brevix::coLZH5));
    Table().Refresh();
    EXPECT_EQ(Edit->Lines()->Get(0), "Grüße");

    // A character the code page cannot hold is refused at Post; the stored text stays.
    Focus();
    for (const QChar c : QString::fromUtf8("Ω"))
        QTest::sendKeyEvent(QTest::Click, Window(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    EXPECT_THROW(Table().Post(), vcl::EDatabaseError);
    // The failed Post leaves the record in edit state, so the user can still correct the text.
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    EXPECT_EQ(Column(), Compressed("Gr\xFC\xDF"
                                   "e\r\nzwei\r\n",
                                   brevix::coLZH5));
}

TEST_P(RichEditControl, PasteEntersEditStateAndWithoutAFieldOnlyTriesTo) {
    Open({kDocument});
    QGuiApplication::clipboard()->setText("pasted ");
    Edit->SetDataField("");
    Focus();
    EXPECT_EQ(Edit->Text(), "");
    Key(Qt::Key_V, Qt::ControlModifier);
    // With no column bound there is nothing to edit, so the paste changes neither text nor state,
    // and it raises no error either.
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    EXPECT_EQ(Edit->Text(), "");
    EXPECT_TRUE(Record.Exceptions.empty());

    Edit->SetDataField("m");
    PlaceCaret(0);
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Table().State(), vcl::dsEdit);
    EXPECT_EQ(Edit->Lines()->Get(0), "pasted plain bold text");
}

TEST_P(RichEditControl, WithoutAutoDisplayTheLabelShowsUntilEnter) {
    Edit->SetAutoDisplay(false);
    Open({kDocument});
    Field->SetDisplayLabel("Notes");
    // The label was set after the table had opened, so the record is read again to bring the new
    // label into the placeholder.
    Table().Refresh();
    EXPECT_EQ(Edit->Text(), "(Notes)");
    Focus();
    // The placeholder is not the column's text. Typing into it must neither alter it nor start an
    // edit, or "(Notes)" could end up stored in place of the document.
    Type("q");
    EXPECT_EQ(Edit->Text(), "(Notes)");
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
    Key(Qt::Key_Return);
    EXPECT_EQ(Edit->Lines()->Get(0), "plain bold text");
    EXPECT_TRUE(Bold(6));
    // Enter here only loads the document; it does not count as an editing key as it does in a
    // document already shown.
    EXPECT_EQ(Table().State(), vcl::dsBrowse);
}

TEST_P(RichEditControl, ADocumentTheEditorCannotTakeShowsTheMessageInParentheses) {
    Edit->SetCapacity(100);
    // Two ways to be refused: the first text has 200 characters against a capacity of 100, and the
    // second opens 100000 groups that it never closes.
    Open({"{\\rtf1 " + std::string(200, 'x') + "\\par}", "{\\rtf1 " + std::string(100000, '{') + "x"});
    for (int record = 0; record < 2; ++record) {
        SCOPED_TRACE(record);
        const std::string text = Edit->Text();
        EXPECT_EQ(text.front(), '(');
        EXPECT_EQ(text.back(), ')');
        EXPECT_TRUE(Edit->Editor()->isReadOnly());
        // Edit state would normally make the editor writable. Here it holds only the message, and
        // saving that would overwrite the stored document.
        Table().Edit();
        EXPECT_TRUE(Edit->Editor()->isReadOnly()) << "a refused document became editable";
        Table().Cancel();
        Table().Next();
    }
}

TEST_P(RichEditControl, ADocumentOfAnIndependentWriterStoredCompressedLoadsWithItsFormatting) {
    // pandoc-sample.rtf was written by pandoc from pandoc-sample.md (see the rich-text tests).
    const std::string rtf = brevix::test::ReadFixture("pandoc-sample.rtf");
    QTextDocument direct;
    // The reference is the same RTF read straight into a document, with no database, compression
    // or control between.
    vcl::ReadRtf(rtf, direct);
    Open({rtf});
    // Shows that the column really holds something other than the plain RTF, so the comparison
    // below covers the expansion too.
    EXPECT_NE(Column(), rtf);
    EXPECT_EQ(Describe(Document()), Describe(direct));
    EXPECT_NE(Describe(Document()).find("{Helvetica 12 b|bold}"), std::string::npos);

    ShowForm();
    const QImage image =
        SavePng(std::string("compressed-rich-edit-") + (GetParam() == Backend::Pg ? "postgresql" : "sqlite"));
    EXPECT_FALSE(image.isNull());
}

// No field made beforehand: the control puts its own compressed field in place.
class RichEditSubstitution : public RichEditControl {
protected:
    void SetUp() override {
        RichEditControl::SetUp();
        if (db == nullptr) return;  // skipped
        // Deleted before Open binds the control, so the column has no field and the control must
        // provide its own.
        delete Field;
        Field = nullptr;
    }
};

INSTANTIATE_FOR_BACKENDS(RichEditSubstitution);

TEST_P(RichEditSubstitution, TheControlsFieldStoresTheDocumentTheLinesWriteCompressed) {
    EXPECT_TRUE(Table().CacheBlobs());
    Open({kDocument});
    auto* field = dynamic_cast<brevix::TCMemoField*>(Table().FindField("m"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Edit->CompressedField(), field);
    // The field's name is the control's name followed by the column's, and its method on the next
    // line comes from the control.
    EXPECT_EQ(field->Name(), "CDBRichEdit1m");
    EXPECT_EQ(field->CompressionMethod(), brevix::coLZH5);
    EXPECT_FALSE(Table().CacheBlobs()) << "the dataset still keeps blobs with its records";
    EXPECT_EQ(Edit->Lines()->Get(0), "plain bold text");

    Focus();
    // 15 is the end of "plain bold text", so the typing extends the first line and Enter starts a
    // new one ahead of "second line".
    PlaceCaret(15);
    Type(" more");
    Key(Qt::Key_Return);
    Type("Third");
    Table().Post();
    const std::string document = Edit->SaveDocument();
    EXPECT_EQ(Column(), Compressed(document, brevix::coLZH5));
    EXPECT_NE(Column().find("LH5"), std::string::npos);
    // Read back by another control over a connection and a dataset of its own.
    const std::unique_ptr<vcl::TDBConnection> connection = db->Database.NewConnection();
    connection->Open();
    const std::unique_ptr<vcl::TDBDataSet> other = vcldb_test::TestDatabase::NewTable(*connection, "t");
    auto* second = new TCDBRichEdit(Form.get());
    second->SetName("CDBRichEdit2");
    auto* otherSource = new vcl::TDataSource(Form.get());
    otherSource->SetDataSet(other.get());
    second->SetCompressSource(&Brevix);
    second->SetDataSource(otherSource);
    second->SetDataField("m");
    other->Open();
    EXPECT_EQ(second->Lines()->Text(), "plain bold text more\r\nThird\r\nsecond line\r\n");
    // The form outlives this test body, but the local dataset and connection do not. The control
    // and its data source are therefore removed first, while the dataset they point to still
    // exists.
    delete second;
    delete otherSource;
}

TEST(CompressedRichEditForm, PropertiesComeBackFromAFormFileAndTheDesignerShowsTheName) {
    std::string text;
    {
        // This form is gone before the text is read back, so what the second form holds can only
        // come from the text.
        vcl::TForm form(nullptr);
        form.SetName("Form1");
        auto* brevix = new brevix::TBrevix(&form);
        brevix->SetName("Brevix1");
        auto* source = new vcl::TDataSource(&form);
        source->SetName("DataSource1");
        auto* edit = new TCDBRichEdit(&form);
        edit->SetName("CDBRichEdit1");
        edit->SetParent(&form);
        edit->SetAutoDisplay(false);
        edit->SetPlainText(true);
        edit->SetReadOnly(true);
        edit->SetHideScrollBars(false);
        edit->SetWantReturns(false);
        edit->SetCompressSource(brevix);
        edit->SetCompressionMethod(brevix::coLZH5);
        edit->SetDataSource(source);
        edit->SetDataField("m");
        text = vcl::FormToText(form);
    }
    for (const char* line : {"object CDBRichEdit1: TCDBRichEdit", "AutoDisplay = False", "PlainText = True",
                             "ReadOnly = True", "CompressSource = Brevix1", "CompressionMethod = coLZH5",
                             "DataSource = DataSource1", "DataField = 'm'", "HideScrollBars = False"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;

    vcl::TForm form(nullptr);
    // Design mode is set before loading, so the control is already in it when its properties
    // arrive.
    form.SetDesigning(true);
    vcl::FormFromText(text, form);
    auto* edit = dynamic_cast<TCDBRichEdit*>(form.FindComponent("CDBRichEdit1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(edit->AutoDisplay());
    EXPECT_TRUE(edit->PlainText());
    EXPECT_TRUE(edit->ReadOnly());
    EXPECT_FALSE(edit->WantReturns());
    // References are stored by name, and must lead to the component of that name in the new form.
    EXPECT_EQ(edit->CompressSource(), form.FindComponent("Brevix1"));
    EXPECT_EQ(edit->CompressionMethod(), brevix::coLZH5);
    EXPECT_EQ(edit->DataSource(), form.FindComponent("DataSource1"));
    EXPECT_EQ(edit->DataField(), "m");
    // No dataset behind the source: the designer shows the control by its name.
    EXPECT_EQ(edit->Text(), "CDBRichEdit1");
}

}  // namespace
