// The notes window of the tests: a new database in a temporary folder, the window on it
// shown and active, real key and mouse events sent through the window system, PNG grabs,
// and the stored values read back by SQLite and by the brevix tool.
#pragma once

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

#include "NotesPrompts.h"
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

namespace notestest {

using brevix::test::ReadFile;
using brevix::test::TempDir;

// Exit status of a shell command line.
inline int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The stored bytes of a column of note id.
inline std::string Stored(const std::string& path, const std::string& column, int id) {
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
inline void Store(const std::string& path, const std::string& column, int id, const std::string& bytes) {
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

inline bool Compressed(const std::string& stored) {
    return stored.size() >= 21 && stored.compare(0, 5, std::string(brevix::kSignature, 5)) == 0;
}

// Pixels darker than the background (text, lines) in a rectangle of an image.
inline int DarkPixels(const QImage& image, const QRect& r) {
    int dark = 0;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            if (qGray(image.pixel(x, y)) < 110) ++dark;
    return dark;
}

// How many different colours a rectangle holds (a drawn picture has many).
inline int Colours(const QImage& image, const QRect& r) {
    std::set<QRgb> seen;
    for (int y = std::max(0, r.top()); y <= std::min(image.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(image.width() - 1, r.right()); ++x)
            seen.insert(image.pixel(x, y));
    return static_cast<int>(seen.size());
}

class NotesWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Record.Install(true);
        // No question may wait for a user who is not there: each test answers those it
        // expects.
        notes::Prompts().AskKey = [](QWidget*, const std::string& message, int32_t&) {
            ADD_FAILURE() << "unexpected key question: " << message;
            return false;
        };
        notes::Prompts().AskUnsaved = [](QWidget*, const std::string& question) {
            ADD_FAILURE() << "unexpected question: " << question;
            return notes::TUnsavedAnswer::Cancel;
        };
        notes::Prompts().AskFile = [](QWidget*, notes::TFileQuestion, const std::string&) {
            ADD_FAILURE() << "unexpected file question";
            return std::string();
        };
    }
    void TearDown() override {
        Window.reset();
        notes::RestorePrompts();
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
    // The window's size as a window manager would set it.
    void Resize(int width, int height) {
        Form().Handle()->resize(width, height);
        QApplication::processEvents();
    }
    // Lets the window's timers (status line, search) run.
    void Pause(int ms = 600) { QTest::qWait(ms); }
    // The database grown to count notes, copies of the sample notes with their stored
    // values (the window closed meanwhile).
    void GrowTo(int count) {
        Window.reset();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(Path.c_str(), &db), SQLITE_OK);
        for (;;) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db, "SELECT count(*) FROM notes", -1, &stmt, nullptr);
            sqlite3_step(stmt);
            const int have = sqlite3_column_int(stmt, 0);
            sqlite3_finalize(stmt);
            if (have >= count) break;
            const std::string sql =
                "INSERT INTO notes (title, note, picture, document) SELECT title, note, picture, "
                "document FROM notes ORDER BY id LIMIT " +
                std::to_string(count - have);
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        }
        sqlite3_close(db);
    }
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

inline const notes::TSampleNote& Sample(int i) { return notes::SampleNotes()[static_cast<size_t>(i)]; }

}  // namespace notestest
