// The notes program over a new database: the window it shows (and the program's own
// screenshot of it), moving between notes with the buttons and the grid, and a note edited
// with keys and the mouse, which must reach the file compressed (read back by the brevix
// tool, a process of its own).
#include "NotesFixture.h"

namespace {

using namespace notestest;

TEST_F(NotesWindow, TheProgramsScreenshotShowsTheFirstNoteAndPicturesInEveryRow) {
    const std::string png = dir / "window.png";
    ASSERT_EQ(RunCommand("env -u BREVIX_KEY QT_QPA_PLATFORM=offscreen '" + std::string(BREVIX_NOTES) +
                         "' --screenshot '" + png + "' '" + Path + "'"),
              0);
    QImage shot;
    ASSERT_TRUE(shot.load(QString::fromStdString(png)));
    EXPECT_EQ(shot.text("Title").toStdString(), "Brevix Notes - notes.db");

    // The same window in this process, on the database the program made, tells where
    // the rows are and what the live row holds.
    Open();
    EXPECT_EQ(Window->Caption(), "Brevix Notes - notes.db");
    EXPECT_EQ(Window->Table().RecordCount(), static_cast<int>(notes::SampleNotes().size()));
    EXPECT_EQ(Window->Note().Text(), Sample(0).Text);
    EXPECT_EQ(shot.size(), Form().Handle()->size());
    for (int row = 0; row < Window->Grid().RowCount(); ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(DarkPixels(shot, NoteInRow(row)), 400);
        EXPECT_GT(Colours(shot, PictureInRow(row)), 40);
    }
    // Each row shows its own note.
    EXPECT_NE(shot.copy(NoteInRow(0)), shot.copy(NoteInRow(1)));
    // The document and the status line.
    vcl::TWinControl& document = Window->Document();
    EXPECT_GT(DarkPixels(shot, QRect(At(document, 10, 10), QSize(document.Width() - 30, 200))), 800);
    EXPECT_EQ(Window->StatusText().rfind("Note 1 of 6", 0), 0u) << Window->StatusText();
    EXPECT_TRUE(Record.Boxes.empty());
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_F(NotesWindow, ButtonsAndGridRowsMoveBetweenNotes) {
    Open();
    EXPECT_FALSE(Window->Button("PriorButton").Enabled());
    EXPECT_FALSE(Window->Button("PostButton").Enabled());
    Press("NextButton");
    EXPECT_EQ(Window->Table().RecNo(), 2);
    EXPECT_EQ(Window->Note().Text(), Sample(1).Text);
    EXPECT_EQ(Window->Grid().CurrentRecord(), 1);
    // A click on the fourth row makes its note current.
    vcl::TControlGrid& grid = Window->Grid();
    Click(grid, 300, 3 * grid.PanelHeight() + 20);
    EXPECT_EQ(Window->Table().RecNo(), 4);
    EXPECT_EQ(Window->Note().Text(), Sample(3).Text);
    Press("LastButton");
    EXPECT_EQ(Window->Table().RecNo(), 6);
    EXPECT_EQ(Window->StatusText().rfind("Note 6 of 6", 0), 0u) << Window->StatusText();
    EXPECT_FALSE(Window->Button("NextButton").Enabled());
    Press("FirstButton");
    EXPECT_EQ(Window->Table().RecNo(), 1);
    EXPECT_TRUE(Record.Exceptions.empty());
}

// New appends a note in the last row of the grid; Post stores it, titled by its first line.
TEST_F(NotesWindow, ANewNoteIsTitledByItsFirstLine) {
    Open();
    Press("NewButton");
    EXPECT_EQ(Window->Table().State(), vcl::dsInsert);
    EXPECT_EQ(Window->Grid().CurrentRecord(), 6);
    EXPECT_TRUE(Window->Note().Focused());
    Key(Qt::Key_Return);
    Type("  Call the plumber");
    Key(Qt::Key_Return);
    Type("Tuesday after three.");
    const QImage shot = Shot("notes-new");
    EXPECT_GT(DarkPixels(shot, NoteInRow(3)), 100);  // the new note, live in the last row
    EXPECT_GT(DarkPixels(shot, NoteInRow(2)), 400);  // a copy of the sixth note above it
    EXPECT_EQ(Window->StatusText().rfind("New note", 0), 0u) << Window->StatusText();
    Press("PostButton");
    EXPECT_EQ(Window->Table().RecordCount(), 7);
    EXPECT_EQ(Window->Table().RecNo(), 7);
    EXPECT_EQ(Window->Table().FieldByName("title")->AsString(), "Call the plumber");
    EXPECT_EQ(ToolGet("note", 7), "\r\n  Call the plumber\r\nTuesday after three.");
    EXPECT_TRUE(Record.Exceptions.empty());
}

// Typing into the note of the live row puts the record into edit state; the other rows
// keep showing their own notes meanwhile; Post stores the text compressed with LH5 (and
// locked, when there is a key).
TEST_F(NotesWindow, ANoteEditedAndPostedIsStoredCompressed) {
    for (const int32_t key : {0, 4711}) {
        SCOPED_TRACE(key);
        Window.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) std::remove((Path + suffix).c_str());
        Open(key);
        const QImage before = Shot("notes-before-edit");
        Click(Window->Note(), 40, 30);
        Key(Qt::Key_End, Qt::ControlModifier);
        Type(" Rye next time.");
        EXPECT_EQ(Window->Table().State(), vcl::dsEdit);
        EXPECT_TRUE(Window->Button("PostButton").Enabled());
        EXPECT_FALSE(Window->Button("NextButton").Enabled());
        const QImage editing = Shot("notes-editing");
        EXPECT_EQ(Window->Table().State(), vcl::dsEdit);  // painting the copies left it alone
        EXPECT_EQ(editing.copy(NoteInRow(1)), before.copy(NoteInRow(1)));
        EXPECT_EQ(editing.copy(PictureInRow(2)), before.copy(PictureInRow(2)));

        Press("PostButton");
        EXPECT_EQ(Window->Table().State(), vcl::dsBrowse);
        const std::string expected = Sample(0).Text + " Rye next time.";
        const std::string stored = Stored(Path, "note", 1);
        EXPECT_TRUE(Compressed(stored));
        EXPECT_LT(stored.size(), expected.size());
        EXPECT_EQ(stored.substr(5, 3), "LH5");
        EXPECT_EQ(ToolGet("note", 1, key), expected);
        if (key != 0) {
            EXPECT_EQ(ToolGet("note", 1), "<failed>");
        }
        // The other columns of the record were not touched, and are compressed too.
        EXPECT_TRUE(Compressed(Stored(Path, "picture", 1)));
        EXPECT_TRUE(Compressed(Stored(Path, "document", 1)));
        EXPECT_EQ(ToolGet("document", 1, key), Sample(0).Document);
        EXPECT_TRUE(Record.Exceptions.empty());
    }
    Shot("notes-after-post");
}

// A note's document with a table, edited through the window's rich edit and posted, is
// stored with its table, its cells and its sizes; only the typed text is new.
TEST_F(NotesWindow, ADocumentWithATableKeepsItThroughAnEditAndPost) {
    Open();
    Press("NextButton");
    ASSERT_EQ(Window->Table().RecNo(), 2);
    QTextDocument sample;
    vcl::ReadRtf(Sample(1).Document, sample);
    std::string expected = brevix::test::Describe(sample);
    ASSERT_NE(expected.find("table 4x2\n"), std::string::npos) << expected;
    ASSERT_NE(expected.find("{DejaVu Sans 15 b fg#1a3c5e|Lighthouse loop}"), std::string::npos) << expected;
    const std::string last = "café.}\n";
    const size_t end = expected.rfind(last);
    ASSERT_NE(end, std::string::npos) << expected;
    expected.replace(end, last.size(), "café. Dry.}\n");

    Click(Window->Document(), 40, 20);
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" Dry.");
    ASSERT_EQ(Window->Table().State(), vcl::dsEdit);
    Press("PostButton");
    ASSERT_EQ(Window->Table().State(), vcl::dsBrowse);
    QTextDocument stored;
    vcl::ReadRtf(ToolGet("document", 2), stored);
    EXPECT_EQ(brevix::test::Describe(stored), expected);
}

// A database whose notes cannot all be read (the first note's text damaged, the second's
// picture in an unknown method, the third's document declaring 2 GiB) opens; each note is
// reached, names the column and the note it cannot read, and can be edited, cancelled,
// left with an edit pending and deleted.
TEST_F(NotesWindow, NotesThatCannotBeReadAreShownReachedAndDeleted) {
    Open();
    Window.reset();
    std::string note = Stored(Path, "note", 1);
    for (size_t i = 30; i < note.size(); i += 7) note[i] = static_cast<char>(note[i] ^ 0x5A);
    Store(Path, "note", 1, note);
    std::string picture = Stored(Path, "picture", 2);
    picture.replace(5, 3, "XYZ");
    Store(Path, "picture", 2, picture);
    std::string document = Stored(Path, "document", 3);
    const int32_t declared = INT32_MAX;
    document.replace(8, 4, reinterpret_cast<const char*>(&declared), 4);
    Store(Path, "document", 3, document);

    // The program itself draws the window of this database.
    const std::string png = dir / "damaged.png";
    EXPECT_EQ(RunCommand("env -u BREVIX_KEY QT_QPA_PLATFORM=offscreen '" + std::string(BREVIX_NOTES) +
                         "' --screenshot '" + png + "' '" + Path + "'"),
              0);

    Open();
    EXPECT_EQ(Window->Table().RecNo(), 1);
    EXPECT_EQ(Window->Note().Text().front(), '(');
    EXPECT_NE(Window->StatusText().find("note of note 1 cannot be read"), std::string::npos) << Window->StatusText();
    Shot("notes-unreadable");
    Press("NextButton");
    EXPECT_EQ(Window->Table().RecNo(), 2);
    EXPECT_EQ(Window->Note().Text(), Sample(1).Text);
    EXPECT_NE(Window->StatusText().find("picture of note 2 cannot be read"), std::string::npos) << Window->StatusText();
    Press("NextButton");
    EXPECT_EQ(Window->Document().Text().front(), '(');
    EXPECT_NE(Window->StatusText().find("document of note 3 cannot be read: Field 'document'"), std::string::npos)
        << Window->StatusText();

    // The readable text of note 3 is edited and posted; its document keeps its bytes.
    Click(Window->Note(), 40, 30);
    Key(Qt::Key_End, Qt::ControlModifier);
    Type(" Checked.");
    Press("PostButton");
    EXPECT_EQ(ToolGet("note", 3), Sample(2).Text + " Checked.");
    EXPECT_EQ(Stored(Path, "document", 3), document);

    // Back on the first note: an edit is cancelled, another is left pending as the window
    // closes; then the note is deleted.
    Press("FirstButton");
    Press("EditButton");
    Press("CancelButton");
    Press("EditButton");
    Window.reset();
    EXPECT_EQ(Stored(Path, "note", 1), note);
    Open();
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    answer.start(20);
    Press("DeleteButton");
    answer.stop();
    EXPECT_EQ(Window->Table().RecordCount(), 5);
    EXPECT_EQ(Stored(Path, "note", 1), "<error>");
    EXPECT_EQ(Window->Note().Text(), Sample(1).Text);
    // Each window said once of each value it could not read which note and column it is
    // (the second window: the first note, then the one that took its place).
    std::vector<std::string> reported;
    for (const auto& [kind, text] : Record.Boxes) {
        EXPECT_EQ(kind, vcl::mkError);
        reported.push_back(text.substr(0, text.find(": cannot be read: ")));
    }
    EXPECT_EQ(reported,
              (std::vector<std::string>{"Note 1, column note", "Note 2, column picture", "Note 3, column document",
                                        "Note 1, column note", "Note 1, column picture"}));
    EXPECT_TRUE(Record.Exceptions.empty());
}

}  // namespace
