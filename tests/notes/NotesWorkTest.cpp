// Working with the notes window: a locked database and its key, edits not yet posted when
// the window closes or another file opens, errors shown and logged, the search box, files
// opened, made and exported, and the status line while a note is typed.
#include <QLabel>
#include <QLineEdit>

#include "NotesFixture.h"
#include "vclui/StdCtrls.h"

namespace {

using namespace notestest;

TEST_F(NotesWindow, ALockedDatabaseAsksForItsKeyAndSaysWhenItIsWrong) {
    Open(4711);  // the sample notes, locked
    Window.reset();
    std::vector<std::string> asked;
    std::vector<int32_t> answers;
    notes::Prompts().AskKey = [&](QWidget*, const std::string& message, int32_t& key) {
        asked.push_back(message);
        if (answers.empty()) return false;
        key = answers.front();
        answers.erase(answers.begin());
        return true;
    };
    // A wrong key first, then the right one.
    answers = {1234, 4711};
    Open(0);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NE(asked[0].find("notes.db are locked with a key"), std::string::npos) << asked[0];
    EXPECT_NE(asked[1].find("That key does not open"), std::string::npos) << asked[1];
    EXPECT_EQ(Window->Key(), 4711);
    EXPECT_EQ(Window->Note().Text(), Sample(0).Text);
    EXPECT_TRUE(Record.Boxes.empty());

    // A wrong key in BREVIX_KEY is named.
    Window.reset();
    asked.clear();
    answers = {4711};
    Open(99);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("BREVIX_KEY does not open"), std::string::npos) << asked[0];
    EXPECT_EQ(Window->Note().Text(), Sample(0).Text);

    // No key: the window opens on what it can read, says once why the rest is not shown,
    // and goes on working.
    Window.reset();
    asked.clear();
    testing::internal::CaptureStderr();
    Open(0);
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(Window->Key(), 0);
    EXPECT_EQ(Window->Note().Text().front(), '(');
    ASSERT_EQ(Record.Boxes.size(), 1u);
    EXPECT_EQ(Record.Boxes[0].first, vcl::mkError);
    EXPECT_NE(Record.Boxes[0].second.find("Note 1, column note"), std::string::npos) << Record.Boxes[0].second;
    EXPECT_NE(logged.find(Record.Boxes[0].second), std::string::npos) << logged;
    Press("NextButton");
    Press("NewButton");
    Type("Unlocked");
    Press("PostButton");
    EXPECT_EQ(ToolGet("note", 7), "Unlocked");
    EXPECT_EQ(Record.Boxes.size(), 1u);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_F(NotesWindow, TheKeyDialogDoesNotEchoAndTakesOnlyAKey) {
    notes::TKeyDialog dialog(nullptr, "The notes in locked.db are locked with a key. Type the key to read them.");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(dialog.KeyEdit(), "47x1");
    EXPECT_EQ(dialog.KeyEdit()->text(), "47x1");
    EXPECT_EQ(dialog.KeyEdit()->displayText().indexOf("47"), -1);
    QTest::keyClick(dialog.KeyEdit(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());  // not a key: it says so and stays
    QDir().mkpath(BREVIX_PNG_DIR);
    dialog.grab().save(QString(BREVIX_PNG_DIR) + "/key-dialog-not-a-key.png");
    QTest::keyClick(dialog.KeyEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(dialog.KeyEdit(), "0x1267");
    QApplication::processEvents();
    dialog.grab().save(QString(BREVIX_PNG_DIR) + "/key-dialog.png");
    QTest::keyClick(dialog.KeyEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Key(), 0x1267);
}

TEST_F(NotesWindow, LeavingAnUnpostedEditAsksPostDiscardOrCancel) {
    Open();
    std::vector<std::string> asked;
    notes::TUnsavedAnswer answer = notes::TUnsavedAnswer::Cancel;
    notes::Prompts().AskUnsaved = [&](QWidget*, const std::string& question) {
        asked.push_back(question);
        return answer;
    };
    std::string file;
    notes::Prompts().AskFile = [&file](QWidget*, notes::TFileQuestion, const std::string&) { return file; };
    const std::string stored = Stored(Path, "note", 1);
    auto edit = [this](const std::string& words) {
        Click(Window->Note(), 40, 30);
        Key(Qt::Key_End, Qt::ControlModifier);
        Type(words);
        ASSERT_EQ(Window->Table().State(), vcl::dsEdit);
    };

    // Closing the window, and cancelling: the window and the edit stay.
    edit(" Kept");
    Form().Handle()->close();
    QApplication::processEvents();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find("Note 1 has changes"), std::string::npos) << asked[0];
    EXPECT_TRUE(Form().Handle()->isVisible());
    EXPECT_EQ(Window->Table().State(), vcl::dsEdit);

    // Opening another database, discarding the edit.
    answer = notes::TUnsavedAnswer::Discard;
    file = dir / "other.db";
    Press("OpenButton");
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(Window->Caption(), "Brevix Notes - other.db");
    EXPECT_EQ(Stored(Path, "note", 1), stored);

    // Back, and quitting with an edit that is posted.
    file = Path;
    Press("OpenButton");
    EXPECT_EQ(asked.size(), 2u);  // nothing to ask about
    edit(" Posted.");
    answer = notes::TUnsavedAnswer::Post;
    Form().Handle()->close();
    QApplication::processEvents();
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_FALSE(Form().Handle()->isVisible());
    EXPECT_EQ(ToolGet("note", 1), Sample(0).Text + " Posted.");
    EXPECT_TRUE(Record.Exceptions.empty());
}

// The notes whose title or text hold Words, ignoring case, by record number.
std::vector<int> Holding(const std::string& words) {
    std::vector<int> found;
    const QString wanted = QString::fromStdString(words);
    for (size_t i = 0; i < notes::SampleNotes().size(); ++i) {
        const auto& note = notes::SampleNotes()[i];
        if (QString::fromStdString(note.Title + "\n" + note.Text).contains(wanted, Qt::CaseInsensitive))
            found.push_back(static_cast<int>(i) + 1);
    }
    return found;
}

TEST_F(NotesWindow, TheSearchBoxListsTheNotesWhoseTitleOrTextHoldIt) {
    Open();
    auto search = [this](const std::string& words) {
        Click(Window->SearchBox(), 10, 10);
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Backspace);
        Type(words);
        Pause();
    };
    const std::string title = Sample(3).Title.substr(0, Sample(3).Title.find(' '));
    struct Case {
        std::string words;
        size_t least;
    };
    for (const Case& c :
         {Case{"rye", 1}, Case{"the", 3}, Case{QString::fromStdString(title).toUpper().toStdString(), 1}}) {
        SCOPED_TRACE(c.words);
        search(c.words);
        const std::vector<int> expected = Holding(c.words);
        ASSERT_GE(expected.size(), c.least);
        EXPECT_EQ(Window->Matches(), expected);
        EXPECT_EQ(Window->Grid().RecordCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(Window->Table().RecNo(), expected.front());
        EXPECT_NE(Window->StatusText().find("match 1 of " + std::to_string(expected.size())), std::string::npos)
            << Window->StatusText();
        // Next goes to the next match; the grid's second row shows it.
        if (expected.size() > 1) {
            Press("NextButton");
            EXPECT_EQ(Window->Table().RecNo(), expected[1]);
            EXPECT_EQ(Window->Grid().CurrentRecord(), 1);
        }
    }
    Shot("notes-search");
    search("zzqx");
    EXPECT_EQ(Window->Grid().RecordCount(), 0);
    EXPECT_EQ(Window->StatusText(), "No note matches \"zzqx\"");
    EXPECT_FALSE(Window->Button("EditButton").Enabled());
    search("");
    EXPECT_FALSE(Window->Filtering());
    EXPECT_EQ(Window->Grid().RecordCount(), 6);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_F(NotesWindow, NewAndOpenFilesAndANotesTextExported) {
    Open();
    std::string file;
    notes::Prompts().AskFile = [&file](QWidget*, notes::TFileQuestion, const std::string&) { return file; };
    // The text of the first note, with this system's line breaks.
    file = dir / "note.txt";
    Press("ExportTextButton");
    std::string expected;
    for (const char c : Sample(0).Text)
        if (c != '\r') expected += c;
    EXPECT_EQ(ReadFile(file), expected + "\n");

    file = dir / "empty.db";
    Press("NewFileButton");
    EXPECT_EQ(Window->Caption(), "Brevix Notes - empty.db");
    EXPECT_EQ(Window->Table().RecordCount(), 0);
    EXPECT_EQ(Window->StatusText(), "No notes yet: New starts one");
    Press("NewButton");
    Type("First of its kind");
    Press("PostButton");
    EXPECT_EQ(Window->Table().RecordCount(), 1);
    // An existing file is never made anew; a file that cannot be written is named.
    Press("NewFileButton");
    file = dir / "missing" / "note.txt";
    Press("ExportTextButton");
    ASSERT_EQ(Record.Boxes.size(), 2u);
    EXPECT_NE(Record.Boxes[0].second.find("empty.db exists already"), std::string::npos) << Record.Boxes[0].second;
    EXPECT_NE(Record.Boxes[1].second.find("Cannot export the text: Cannot write"), std::string::npos)
        << Record.Boxes[1].second;
    EXPECT_EQ(Window->Table().RecordCount(), 1);

    file = Path;
    Press("OpenButton");
    EXPECT_EQ(Window->Table().RecordCount(), 6);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_F(NotesWindow, TheStatusLineFollowsTheEditedNoteOnceTypingPauses) {
    Open();
    const std::string plain = "note ";
    const std::string before = " of " + std::to_string(Sample(0).Text.size()) + ",";
    ASSERT_NE(Window->StatusText().find(before), std::string::npos) << Window->StatusText();
    Click(Window->Note(), 40, 30);
    Key(Qt::Key_End, Qt::ControlModifier);
    const std::string added = " Twenty more letters.";
    Type(added);
    Pause();
    const std::string after = " of " + std::to_string(Sample(0).Text.size() + added.size()) + ",";
    EXPECT_NE(Window->StatusText().find(after), std::string::npos) << Window->StatusText();
    EXPECT_NE(Window->StatusText().find("editing"), std::string::npos);
    // The editor kept its place: typing goes on at the end.
    Type("!");
    Press("PostButton");
    EXPECT_EQ(ToolGet("note", 1), Sample(0).Text + added + "!");
    EXPECT_TRUE(Record.Exceptions.empty());
}

}  // namespace
