// A form designed through the designer's commands, without a display: a dataset, a data
// source, a TBrevix and a memo bound to a column, saved with the substituted field inside
// its dataset; then loaded at run time by this program, where the memo edits the
// compressed column.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DesignerRunner.h"
#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "db/CDBMemo.h"
#include "support/MemoryIo.h"
#include "vcl/FormFiles.h"
#include "vcldb/DbTestSupport.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/Forms.h"

namespace {

using brevix::test::ReadFile;
using brevix::test::TempDir;
using brevix::test::WriteFile;
using designer_test::RunDesigner;

std::string Compressed(const std::string& plain, brevix::TCodingMethod method) {
    brevix::TBrevix brevix(nullptr);
    vcl::TMemoryStream source, dest;
    brevix::test::Fill(source, plain);
    brevix.Compress(dest, source, method);
    return brevix::test::Contents(dest);
}

class DesignedForm : public ::testing::Test {
protected:
    void SetUp() override {
        vcldb_test::RawExec(Db,
                            "CREATE TABLE notes (id INTEGER PRIMARY KEY, Title TEXT, Notes MEMO);"
                            "INSERT INTO notes (id, Title) VALUES (1, 'first');");
    }
    // The commands that place and bind the four components.
    std::string Commands(const std::string& column) const {
        return "# a memo on a compressed column\n"
               "place TSQLiteConnection Db1\n"
               "set Db1.DatabaseName = '" +
               Db +
               "'\n"
               "place TSQLiteTable Table1\n"
               "set Table1.Connection = Db1\n"
               "set Table1.TableName = notes\n"
               "place TDataSource DataSource1\n"
               "set DataSource1.DataSet = Table1\n"
               "place TBrevix Brevix1\n"
               "place TCDBMemo CDBMemo1 at 8 8\n"
               "set CDBMemo1.Width = 300\n"
               "set CDBMemo1.Height = 150\n"
               "set CDBMemo1.CompressSource = Brevix1\n"
               "set CDBMemo1.CompressionMethod = coLZH5\n"
               "set CDBMemo1.DataSource = DataSource1\n"
               "set CDBMemo1.DataField = " +
               column + "\n";
    }
    TempDir Dir;
    const std::string Db = Dir.Path() + "notes.db";
    const std::string FormFile = Dir.Path() + "notes.dfm";
    const std::string Script = Dir.Path() + "design.txt";
};

TEST_F(DesignedForm, IsSavedWithTheFieldInItsDatasetAndEditsTheCompressedColumnAtRunTime) {
    std::filesystem::create_directories(BREVIX_PNG_DIR);
    const std::string picture = std::string(BREVIX_PNG_DIR) + "/designed-memo.png";
    WriteFile(Script, Commands("Notes") + "picture " + picture + "\n");
    const auto run = RunDesigner({"--package", "brevixdb", "new", FormFile, "--script", Script});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err.find("message:"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
    // The components that are no controls show as their icons: TBrevix's bitmap, and the
    // letters of the designer's own components, where their places say.
    const QImage drawn(QString::fromStdString(picture));
    ASSERT_FALSE(drawn.isNull());
    const auto colours = [&](QPoint at) {
        std::set<QRgb> seen;
        for (int y = at.y() + 4; y < at.y() + 24; ++y)
            for (int x = at.x() + 4; x < at.x() + 24; ++x) seen.insert(drawn.pixel(x, y));
        return seen.size();
    };
    for (const char* component : {"Brevix1", "Db1", "DataSource1"}) {
        const std::string saved = ReadFile(FormFile);
        const size_t block = saved.find(std::string("object ") + component + ":");
        ASSERT_NE(block, std::string::npos) << component;
        const QPoint at(std::stoi(saved.substr(saved.find("Left = ", block) + 7)),
                        std::stoi(saved.substr(saved.find("Top = ", block) + 6)));
        EXPECT_GT(colours(at), 2u) << component;
    }
    EXPECT_EQ(colours(QPoint(drawn.width() - 40, drawn.height() - 40)), 1u);

    // The substituted field is stored inside the dataset's block, with its settings.
    const std::string text = ReadFile(FormFile);
    const size_t table = text.find("object Table1: TSQLiteTable");
    const size_t field = text.find("object CDBMemo1Notes: TCMemoField");
    const size_t source = text.find("object DataSource1: TDataSource");
    ASSERT_NE(table, std::string::npos) << text;
    ASSERT_NE(field, std::string::npos) << text;
    EXPECT_LT(table, field);
    EXPECT_LT(field, source) << text;
    const std::string fieldBlock = text.substr(field, text.find("end", field) - field);
    EXPECT_NE(fieldBlock.find("FieldName = 'Notes'"), std::string::npos) << fieldBlock;
    EXPECT_NE(fieldBlock.find("CompressSource = Brevix1"), std::string::npos) << fieldBlock;
    EXPECT_NE(fieldBlock.find("CompressionMethod = coLZH5"), std::string::npos) << fieldBlock;
    EXPECT_NE(text.find("object CDBMemo1: TCDBMemo"), std::string::npos) << text;

    // Reopened in the designer and saved again, the form is the same.
    const std::string again = Dir.Path() + "again.dfm";
    std::filesystem::copy_file(FormFile, again);
    const auto reopened = RunDesigner({"--package", "brevixdb", "edit", again, "--do", "# nothing"});
    ASSERT_EQ(reopened.Status, 0) << reopened.Err;
    EXPECT_EQ(ReadFile(again), text);

    // At run time the saved field is adopted and typing edits the compressed column.
    vcltest::Recorder record;
    record.Install(true);
    auto form = std::make_unique<vcl::TForm>(nullptr);
    vcl::ReadFormFile(FormFile, *form);
    auto* memo = dynamic_cast<brevix::TCDBMemo*>(form->FindComponent("CDBMemo1"));
    auto* saved = dynamic_cast<brevix::TCMemoField*>(form->FindComponent("CDBMemo1Notes"));
    auto* dataset = dynamic_cast<vcl::TSQLiteTable*>(form->FindComponent("Table1"));
    ASSERT_TRUE(memo && saved && dataset);
    EXPECT_EQ(memo->CompressedField(), saved);
    EXPECT_EQ(saved->CompressSource(), form->FindComponent("Brevix1"));
    dataset->Open();
    EXPECT_EQ(dataset->FindField("Notes"), saved);

    form->SetBounds(0, 0, 400, 220);
    form->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Handle()));
    memo->SetFocus();
    QApplication::processEvents();
    QTest::keyClicks(QApplication::focusWidget(), "Typed at run time");
    QApplication::processEvents();
    EXPECT_EQ(dataset->State(), vcl::dsEdit);
    dataset->Post();
    EXPECT_EQ(vcldb_test::RawValue(Db, "SELECT Notes FROM notes WHERE id = 1"),
              Compressed("Typed at run time", brevix::coLZH5));
    dataset->Close();
    form.reset();
    EXPECT_TRUE(record.Exceptions.empty());
    vcltest::Recorder::Remove();
}

// What the user is told when a set does not fit: the value and what would fit, a failed
// run, and the form file as it was. A column the table lacks is refused before the memo
// could forget its binding.
TEST_F(DesignedForm, SetMistakesFailNamingTheValueAndLeaveTheFormAsItWas) {
    WriteFile(Script, Commands("Notes"));
    ASSERT_EQ(RunDesigner({"--package", "brevixdb", "new", FormFile, "--script", Script}).Status, 0);
    const std::string designed = ReadFile(FormFile);
    ASSERT_NE(designed.find("DataField = 'Notes'"), std::string::npos) << designed;

    const struct {
        const char* Command;
        const char* Says;
    } cases[] = {
        {"set CDBMemo1.DataField = nosuchcolumn",
         "'nosuchcolumn' is not a column of Table1 (its columns: id, Title, Notes)"},
        {"set CDBMemo1.CompressionMethod = coBest", "'coBest' is not a valid value of CompressionMethod (coNone, "},
        {"set CDBMemo1.Color = clPurpl",
         "'clPurpl' is not a valid value of Color (a number or a name such as clBlack)"},
        {"set CDBMemo1.Cursor = 40000", "'40000' is not a valid value of Cursor"},
        {"set CDBMemo1.Visible = maybe", "'maybe' is not a valid value of Visible (True, False)"},
        {"set CDBMemo1.OnChange = '2nd change'", "'2nd change' is not a handler name for OnChange"},
        {"set CDBMemo1.DataSource = Brevix1", "Brevix1 is not a TDataSource"},
        {"set CDBMemo1.Colour = clRed", "TCDBMemo has no property Colour"},
        {"set Nobody.Width = 3", "There is no component named Nobody"},
        {"set CDBMemo1.Width 3", "set COMPONENT.PROPERTY = VALUE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        const auto run = RunDesigner({"--package", "brevixdb", "edit", FormFile, "--do", c.Command});
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(std::string("brevix-designer: ") + c.Says), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("message:"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadFile(FormFile), designed);
    }
}

// A command that cannot run stops the script naming its line, and nothing is saved.
TEST_F(DesignedForm, ScriptMistakesNameTheLineAndNothingHalfDoneIsSaved) {
    const struct {
        std::string Command;
        std::string Error;
    } cases[] = {
        {"place TNoSuchThing", ":17: TNoSuchThing is not on the palette"},
        {"set CDBMemo1.DataField = Missing", ":17: 'Missing' is not a column of Table1"},
        {"fly away", ":17: unknown command"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove(FormFile);
        WriteFile(Script, Commands("Notes") + c.Command + "\n");
        const auto run = RunDesigner({"--package", "brevixdb", "new", FormFile, "--script", Script});
        EXPECT_EQ(run.Status, 1) << c.Command;
        EXPECT_NE(run.Err.find(Script + c.Error), std::string::npos) << run.Err;
        EXPECT_FALSE(std::filesystem::exists(FormFile)) << c.Command;
    }

    // Without the package the controls are not on the palette.
    WriteFile(Script, Commands("Notes"));
    const auto bare = RunDesigner({"new", FormFile, "--script", Script});
    EXPECT_EQ(bare.Status, 1);
    EXPECT_NE(bare.Err.find("TBrevix is not on the palette"), std::string::npos) << bare.Err;
}

// The lines of a form file that name handlers or columns.
std::vector<std::string> Bindings(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const size_t start = line.find_first_not_of(' ');
        if (start != std::string::npos && (line.compare(start, 2, "On") == 0 || line.compare(start, 6, "Before") == 0 ||
                                           line.compare(start, 10, "DataField ") == 0))
            lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The designer has no code: a form's handler names are kept as they are, new ones are
// given by name, and colours and cursors go by their names too.
TEST_F(DesignedForm, HandlerNamesColoursAndCursorsSurviveTheDesigner) {
    const std::string notes = Dir.Path() + "NotesForm.form";
    std::filesystem::copy_file(NOTES_FORM, notes);
    const auto opened = RunDesigner({"--package", "brevixdb", "edit", notes, "--do", "# nothing"});
    ASSERT_EQ(opened.Status, 0) << opened.Err;
    const std::vector<std::string> kept = Bindings(ReadFile(notes));
    EXPECT_EQ(kept, Bindings(ReadFile(NOTES_FORM)));
    EXPECT_GE(kept.size(), 17u);
    EXPECT_NE(ReadFile(notes).find("ActiveControl = Grid"), std::string::npos);

    const auto named =
        RunDesigner({"new", FormFile, "--do", "place TButton Button1", "--do", "set Button1.Color = clRed", "--do",
                     "set Button1.Cursor = crHandPoint", "--do", "set Button1.Font.Color = clbtnface", "--do",
                     "set Button1.OnClick = Button1Click"});
    ASSERT_EQ(named.Status, 0) << named.Err;
    const std::string text = ReadFile(FormFile);
    for (const char* line :
         {"    Color = 255\n", "    Cursor = -21\n", "    Font.Color = -2147483633\n", "    OnClick = Button1Click\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
    // A hand-written form may name them too.
    std::string byName = text;
    byName.replace(byName.find("Color = 255"), 11, "Color = clRed");
    WriteFile(FormFile, byName);
    ASSERT_EQ(RunDesigner({"edit", FormFile, "--do", "# nothing"}).Status, 0);
    EXPECT_EQ(ReadFile(FormFile), text);
}

}  // namespace
