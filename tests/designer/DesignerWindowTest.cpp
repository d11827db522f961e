// The designer window driven as a user does: palette buttons clicked, a control dropped
// by a click on the form, properties typed into the property list or chosen from it,
// the form saved with Ctrl+S.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <filesystem>
#include <string>

#include "DesignForm.h"
#include "DesignerWindow.h"
#include "Environment.h"
#include "support/Files.h"
#include "support/TempDir.h"
#include "vcldb/DbTestSupport.h"
#include "vclui/ControlTestSupport.h"
#include "vclui/Memo.h"

namespace {

using brevix::test::ReadFile;
using brevix::test::TempDir;

class DesignerWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        Record.Install(true);
        vcldb_test::RawExec(Db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, Notes MEMO);");
        Environment.Install(BREVIXDB_PACKAGE);
        Form = std::make_unique<designer::TDesignForm>(Environment);
        Window = std::make_unique<designer::TDesignerWindow>(Environment, *Form, FormFile);
        Window->show();
        Form->Form().ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Form().Handle()));
        Settle();
    }
    void TearDown() override {
        Window.reset();
        Form.reset();
        vcltest::Recorder::Remove();
    }

    // Lets the queued work of an edit (the editor's commit, then the property's
    // application) run.
    static void Settle() {
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    }
    void Pick(const char* className) {
        auto* button = Window->findChild<QToolButton*>(className);
        ASSERT_NE(button, nullptr) << className;
        QTest::mouseClick(button, Qt::LeftButton);
        Settle();
    }
    int Row(const std::string& property) {
        QTableWidget* list = Window->PropertyList();
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->text().toStdString() == property) return r;
        ADD_FAILURE() << "no property " << property;
        return 0;
    }
    // Types a value into the property's cell and presses Enter.
    void Type(const std::string& property, const std::string& value) {
        QTableWidget* list = Window->PropertyList();
        const int row = Row(property);
        list->setFocus();
        list->setCurrentCell(row, 1);
        list->editItem(list->item(row, 1));
        Settle();
        auto* editor = list->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr) << property;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QString::fromStdString(value));
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
    }
    // Moves the property's choice one down with the keyboard (from none to the only
    // component that fits).
    void ChooseNext(const std::string& property) {
        auto* choice = qobject_cast<QComboBox*>(Window->PropertyList()->cellWidget(Row(property), 1));
        ASSERT_NE(choice, nullptr) << property;
        choice->setFocus();
        QTest::keyClick(choice, Qt::Key_Down);
        Settle();
    }
    std::string Value(const std::string& property) {
        QTableWidget* list = Window->PropertyList();
        const int row = Row(property);
        if (auto* choice = qobject_cast<QComboBox*>(list->cellWidget(row, 1)))
            return choice->currentText().toStdString();
        return list->item(row, 1)->text().toStdString();
    }

    vcltest::Recorder Record;
    TempDir Dir;
    const std::string Db = Dir.Path() + "notes.db";
    const std::string FormFile = Dir.Path() + "notes.dfm";
    designer::TEnvironment Environment;
    std::unique_ptr<designer::TDesignForm> Form;
    std::unique_ptr<designer::TDesignerWindow> Window;
};

TEST_F(DesignerWindowTest, DropBindAndSaveAMemoOnACompressedColumn) {
    Pick("TSQLiteConnection");
    ASSERT_NE(Window->Selected(), nullptr);
    EXPECT_EQ(Window->Selected()->Name(), "SQLiteConnection1");
    Type("DatabaseName", Db);
    EXPECT_EQ(Value("DatabaseName"), Db);

    Pick("TSQLiteTable");
    ChooseNext("Connection");
    EXPECT_EQ(Value("Connection"), "SQLiteConnection1");
    Type("TableName", "notes");
    Pick("TDataSource");
    ChooseNext("DataSet");
    EXPECT_EQ(Value("DataSet"), "SQLiteTable1");
    Pick("TBrevix");
    EXPECT_EQ(Window->Selected()->Name(), "Brevix1");

    // A control waits for a click on the form and lands where it was clicked.
    Pick("TCDBMemo");
    EXPECT_EQ(Window->Armed(), "TCDBMemo");
    QTest::mouseClick(Form->Form().Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(24, 32));
    Settle();
    ASSERT_NE(Window->Selected(), nullptr);
    EXPECT_EQ(Window->Selected()->Name(), "CDBMemo1");
    EXPECT_EQ(Value("Left"), "24");
    EXPECT_EQ(Value("Top"), "32");
    EXPECT_TRUE(Window->Armed().empty());

    ChooseNext("CompressSource");
    ChooseNext("DataSource");
    Type("DataField", "Notes");
    EXPECT_EQ(Value("DataField"), "Notes");
    EXPECT_TRUE(Record.Boxes.empty());
    // In design state the memo shows its name, and the substituted field is on the form.
    auto* memo = dynamic_cast<vcl::TCustomMemo*>(Form->Form().FindComponent("CDBMemo1"));
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Text(), "CDBMemo1");
    ASSERT_NE(Form->Form().FindComponent("CDBMemo1Notes"), nullptr);

    // A value that does not fit is refused in a box and the list shows the value kept.
    Type("Width", "wide");
    EXPECT_EQ(Value("Width"), std::to_string(memo->Width()));
    ASSERT_EQ(Record.Boxes.size(), 1u);
    EXPECT_EQ(Record.Boxes[0].second, "'wide' is not a valid value of Width");

    // Clicking the memo on the form selects it again after selecting the form.
    Window->Select(&Form->Form());
    QTest::mouseClick(memo->Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Settle();
    EXPECT_EQ(Window->Selected(), memo);

    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    const std::string text = ReadFile(FormFile);
    EXPECT_NE(text.find("object CDBMemo1Notes: TCMemoField"), std::string::npos) << text;
    EXPECT_NE(text.find("DataField = 'Notes'"), std::string::npos) << text;
    EXPECT_NE(text.find("CompressSource = Brevix1"), std::string::npos) << text;

    std::filesystem::create_directories(BREVIX_PNG_DIR);
    Window->grab().save(QString::fromStdString(std::string(BREVIX_PNG_DIR) + "/designer-window.png"));
    Form->Form().Handle()->grab().save(QString::fromStdString(std::string(BREVIX_PNG_DIR) + "/designer-form.png"));
}

}  // namespace
