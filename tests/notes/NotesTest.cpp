// The notes program over a new database: the window it shows (and the program's own
// screenshot of it), moving between notes with the buttons and the grid, and a note edited
// with keys and the mouse, which must reach the file compressed (read back by the brevix
// tool, a process of its own).
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>
#include <QImage>
#include <QPixmap>
#include <QTextDocument>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>

#include "NotesWindow.h"
#include "SampleNotes.h"
#include "core/Types.h"
#include "db/CDBImage.h"
#include "db/CDBMemo.h"
#include "db/CDBRichEdit.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "vcldb/SQLiteDataSet.h"
#include "vclui/ControlGrid.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/RichTextDescription.h"
#include "vclui/RtfReader_p.h"
#include "vclui/StdCtrls.h"

namespace {

using brevix::test::ReadFile;
using brevix::test::TempDir;

// Exit status of a shell command line.
int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The stored bytes of a column of note id.
std::string Stored(const std::string& path, const std::string& column, int id) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::string result = "<error>";
    const std::string sql = "SELECT " + column + " FROM notes WHERE id = " + std::to_string(id);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        result.assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)),
                      static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// Replaces the stored bytes of a column of note id, as another program might.
void Store(const std::string& path, const std::string& column, int id, const std::string& bytes) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "UPDATE notes SET " + column + " = ? WHERE id = " + std::to_string(id);
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK);
    sqlite3_bind_blob(stmt, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

bool Compressed(const std::string& stored) {
    return stored.size() >= 21 && stored.compare(0, 5, std::string(brevix::kSignature, 5)) == 0;
}

// Pixels darker than the background (text, lines) in a rectangle of an image.
int DarkPixels(const QImage& image, const QRect& r) {
    int dark = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            if (qGray(image.pixel(x, y)) < 110) ++dark;
    return dark;
}

// How many different colours a rectangle holds (a drawn picture has many).
int Colours(const QImage& image, const QRect& r) {
    std::set<QRgb> seen;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

class NotesWindow : public ::testing::Test {
protected:
    void SetUp() override { Record.Install(true); }
    void TearDown() override {
        Window.reset();
        vcltest::Recorder::Remove();
        QApplication::processEvents();
    }

    void Open(int32_t key = 0) {
        Window = std::make_unique<notes::TNotesWindow>(Path, key);
        Form().ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form().Handle())) << "the window never became active";
        QApplication::processEvents();
    }
    vcl::TForm& Form() { return Window->Form(); }
    QWindow* Win() { return Form().Handle()->windowHandle(); }

    void Click(vcl::TWinControl& control, int x, int y) {
        QTest::mouseClick(Win(), Qt::LeftButton, Qt::NoModifier, At(control, x, y));
        QApplication::processEvents();
    }
    void Press(const char* button) {
        vcl::TButton& b = Window->Button(button);
        ASSERT_TRUE(b.Enabled()) << button;
        Click(b, b.Width() / 2, b.Height() / 2);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Win(), key, modifiers);
        QApplication::processEvents();
    }
    // Letters, digits, blanks and full stops, typed as a keyboard sends them.
    void Type(const std::string& text) {
        for (const char c : text) {
            Qt::Key key = static_cast<Qt::Key>(c);
            Qt::KeyboardModifiers modifiers = Qt::NoModifier;
            if (c >= 'a' && c <= 'z') key = static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
            if (c >= 'A' && c <= 'Z') modifiers = Qt::ShiftModifier;
            QTest::sendKeyEvent(QTest::Click, Win(), key, QString(QChar(c)), modifiers);
        }
        QApplication::processEvents();
    }
    QPoint At(vcl::TWinControl& control, int x, int y) {
        return control.Handle()->mapTo(Form().Handle(), QPoint(x, y));
    }
    // The rectangle of the note's text in a row of the grid, in window coordinates.
    QRect NoteInRow(int row) {
        vcl::TControlGrid& grid = Window->Grid();
        const vcl::TControl& note = Window->Note();
        const QPoint origin = At(grid, 0, row * grid.PanelHeight());
        return QRect(origin.x() + note.Left() + 6, origin.y() + note.Top() + 6, note.Width() - 30, note.Height() - 12);
    }
    QRect PictureInRow(int row) {
        vcl::TControlGrid& grid = Window->Grid();
        const vcl::TControl& picture = Window->Picture();
        const QPoint origin = At(grid, 0, row * grid.PanelHeight());
        return QRect(origin.x() + picture.Left() + 4, origin.y() + picture.Top() + 4, picture.Width() - 8,
                     picture.Height() - 8);
    }
    QImage Shot(const std::string& name) {
        QApplication::processEvents();
        const QImage image = Form().Handle()->grab().toImage();
        QDir().mkpath(BREVIX_PNG_DIR);
        image.save(QString::fromStdString(std::string(BREVIX_PNG_DIR) + "/" + name + ".png"));
        return image;
    }
    // The plain value of a column of note id as `brevix db get` writes it; "<failed>" when
    // the tool refuses.
    std::string ToolGet(const std::string& column, int id, int32_t key = 0) {
        const std::string out = dir / "got";
        std::string command = key != 0 ? "BREVIX_KEY=" + std::to_string(key) + " " : "env -u BREVIX_KEY ";
        command += std::string("'") + BREVIX_TOOL + "' db get -f '" + Path + "' notes " + column + " " +
                   std::to_string(id) + " -o '" + out + "' >/dev/null 2>&1";
        return RunCommand(command) == 0 ? ReadFile(out) : "<failed>";
    }

    TempDir dir;
    std::string Path = dir / "notes.db";
    vcltest::Recorder Record;
    std::unique_ptr<notes::TNotesWindow> Window;
};

const notes::TSampleNote& Sample(int i) { return notes::SampleNotes()[static_cast<size_t>(i)]; }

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
    EXPECT_TRUE(Record.Exceptions.empty());
}

}  // namespace
