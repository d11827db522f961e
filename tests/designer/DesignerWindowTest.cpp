// The designer window driven as a user does: palette buttons clicked, a control dropped
// by a click on the form, properties typed into the property list or chosen from it,
// the form saved with Ctrl+S.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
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
    // Picks a choice with the arrow keys, as a user does with the box focused.
    void Choose(const std::string& property, const QString& text) {
        auto* choice = qobject_cast<QComboBox*>(Window->PropertyList()->cellWidget(Row(property), 1));
        ASSERT_NE(choice, nullptr) << property;
        choice->setFocus();
        const int target = choice->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        while (choice->currentIndex() != target)
            QTest::keyClick(choice, choice->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        Settle();
    }
    QStringList Choices(const std::string& property) {
        QStringList items;
        if (auto* choice = qobject_cast<QComboBox*>(Window->PropertyList()->cellWidget(Row(property), 1)))
            for (int i = 0; i < choice->count(); ++i) items << choice->itemText(i);
        return items;
    }
    // Types into an editable choice (a colour, a cursor) and presses Enter.
    void TypeChoice(const std::string& property, const QString& text) {
        auto* choice = qobject_cast<QComboBox*>(Window->PropertyList()->cellWidget(Row(property), 1));
        ASSERT_NE(choice, nullptr) << property;
        ASSERT_TRUE(choice->isEditable()) << property;
        choice->setFocus();
        QTest::keyClick(choice->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(choice->lineEdit(), text);
        QTest::keyClick(choice->lineEdit(), Qt::Key_Return);
        Settle();
    }
    void Reopen(const std::string& file) {
        Window.reset();
        Form = std::make_unique<designer::TDesignForm>(Environment);
        Form->Open(file);
        Window = std::make_unique<designer::TDesignerWindow>(Environment, *Form, file);
        Window->show();
        Form->Form().ShowForm();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Form().Handle()));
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
    // The column is chosen from the table's columns.
    EXPECT_EQ(Choices("DataField"), (QStringList{"", "id", "Notes"}));
    Choose("DataField", "Notes");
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

QPoint Place(const vcl::TComponent& component) {
    const vcl::TDesignPosition at = component.DesignPosition();
    return {at.Left, at.Top};
}

// Drags with the mouse as a user does: pressed on a widget of the form, moved and released
// over the form (the widget pressed may move away under the pointer).
void DragOnForm(QWidget* pressed, QPoint at, QPoint by, QWidget* form) {
    const QPoint start = pressed->mapTo(form, at);
    QTest::mousePress(pressed, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseMove(form, start + by / 2);
    QTest::mouseMove(form, start + by);
    QTest::mouseRelease(form, Qt::LeftButton, Qt::NoModifier, start + by);
}

TEST_F(DesignerWindowTest, ComponentsThatAreNoControlsShowAsIconsAndKeepTheirPlaces) {
    Pick("TSQLiteConnection");
    Pick("TBrevix");
    vcl::TComponent* connection = Form->Form().FindComponent("SQLiteConnection1");
    vcl::TComponent* brevix = Form->Form().FindComponent("Brevix1");
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(brevix, nullptr);
    QWidget* formWidget = Form->Form().Handle();
    QWidget* connectionIcon = Window->Surface().Icon(connection);
    QWidget* brevixIcon = Window->Surface().Icon(brevix);
    ASSERT_NE(connectionIcon, nullptr);
    ASSERT_NE(brevixIcon, nullptr);
    EXPECT_TRUE(brevixIcon->isVisible());
    EXPECT_EQ(brevixIcon->parentWidget(), formWidget);
    // Each at its own place, where its design position says.
    EXPECT_FALSE(connectionIcon->geometry().intersects(brevixIcon->geometry()));
    EXPECT_EQ(brevixIcon->pos(), Place(*brevix));

    // Clicking the form selects it, clicking an icon its component.
    QTest::mouseClick(formWidget, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(Window->Selected(), &Form->Form());
    QTest::mouseClick(connectionIcon, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(Window->Selected(), connection);

    // Dragging an icon moves it; the property list follows.
    const QPoint before = Place(*brevix);
    DragOnForm(brevixIcon, QPoint(12, 12), QPoint(150, 90), formWidget);
    EXPECT_EQ(Window->Selected(), brevix);
    EXPECT_EQ(Place(*brevix), before + QPoint(150, 90));
    EXPECT_EQ(brevixIcon->pos(), before + QPoint(150, 90));
    EXPECT_EQ(Value("Left"), std::to_string(before.x() + 150));
    EXPECT_EQ(Value("Top"), std::to_string(before.y() + 90));
    // Typing a place moves the icon too.
    Type("Top", "200");
    EXPECT_EQ(Window->Surface().Icon(brevix)->pos(), QPoint(before.x() + 150, 200));

    std::filesystem::create_directories(BREVIX_PNG_DIR);
    formWidget->grab().save(QString::fromStdString(std::string(BREVIX_PNG_DIR) + "/designer-icons.png"));

    // The form file keeps the places; the designer shows them again after reading it.
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    const std::string text = ReadFile(FormFile);
    const std::string expected =
        "  object Brevix1: TBrevix\n    Left = " + std::to_string(before.x() + 150) + "\n    Top = 200\n";
    EXPECT_NE(text.find(expected), std::string::npos) << text;

    Reopen(FormFile);
    vcl::TComponent* reread = Form->Form().FindComponent("Brevix1");
    ASSERT_NE(reread, nullptr);
    ASSERT_NE(Window->Surface().Icon(reread), nullptr);
    EXPECT_EQ(Window->Surface().Icon(reread)->pos(), QPoint(before.x() + 150, 200));
    EXPECT_EQ(Window->Surface().Icon(Form->Form().FindComponent("SQLiteConnection1"))->pos(), QPoint(8, 8));
}

TEST_F(DesignerWindowTest, ControlsMoveAndResizeByDraggingTheirHandles) {
    Pick("TCDBMemo");
    QWidget* formWidget = Form->Form().Handle();
    QTest::mouseClick(formWidget, Qt::LeftButton, Qt::NoModifier, QPoint(40, 50));
    Settle();
    auto* memo = dynamic_cast<vcl::TControl*>(Form->Form().FindComponent("CDBMemo1"));
    ASSERT_NE(memo, nullptr);
    ASSERT_EQ(Window->Selected(), memo);
    const QRect placed(memo->Left(), memo->Top(), memo->Width(), memo->Height());
    ASSERT_EQ(placed.topLeft(), QPoint(40, 50));
    auto* memoWidget = dynamic_cast<vcl::TWinControl*>(memo)->Handle();

    // Moving: pressed on the control, the list shows the place while the drag goes on.
    const QPoint start = memoWidget->mapTo(formWidget, QPoint(10, 10));
    QTest::mousePress(memoWidget, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(formWidget, start + QPoint(30, 20));
    EXPECT_EQ(Value("Left"), "70");
    EXPECT_EQ(Value("Top"), "70");
    QTest::mouseRelease(formWidget, Qt::LeftButton, Qt::NoModifier, start + QPoint(30, 20));
    EXPECT_EQ(QRect(memo->Left(), memo->Top(), memo->Width(), memo->Height()), placed.translated(30, 20));
    EXPECT_EQ(memoWidget->geometry(), placed.translated(30, 20));

    // Resizing: each handle moves its own edges only.
    const struct {
        designer::TGrabHandle Handle;
        QPoint By;
        int DLeft, DTop, DWidth, DHeight;
    } cases[] = {
        {designer::ghBottomRight, {40, 25}, 0, 0, 40, 25}, {designer::ghTopLeft, {-10, -6}, -10, -6, 10, 6},
        {designer::ghRight, {-20, 30}, 0, 0, -20, 0},      {designer::ghBottom, {15, 12}, 0, 0, 0, 12},
        {designer::ghLeft, {8, 4}, 8, 0, -8, 0},           {designer::ghTop, {3, 5}, 0, 5, 0, -5},
        {designer::ghTopRight, {6, -7}, 0, -7, 6, 7},      {designer::ghBottomLeft, {-9, 11}, -9, 0, 9, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Handle));
        const QRect before(memo->Left(), memo->Top(), memo->Width(), memo->Height());
        QWidget* handle = Window->Surface().Handle(c.Handle);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(handle->isVisible());
        DragOnForm(handle, handle->rect().center(), c.By, formWidget);
        const QRect after(memo->Left(), memo->Top(), memo->Width(), memo->Height());
        EXPECT_EQ(after, QRect(before.left() + c.DLeft, before.top() + c.DTop, before.width() + c.DWidth,
                               before.height() + c.DHeight));
        EXPECT_EQ(Value("Left"), std::to_string(after.left()));
        EXPECT_EQ(Value("Top"), std::to_string(after.top()));
        EXPECT_EQ(Value("Width"), std::to_string(after.width()));
        EXPECT_EQ(Value("Height"), std::to_string(after.height()));
        // The handles follow the control.
        EXPECT_EQ(Window->Surface().Handle(designer::ghBottomRight)->geometry().center(),
                  memoWidget->geometry().bottomRight());
    }
    // A handle dragged past the opposite edge leaves the control one pixel wide.
    const QRect before(memo->Left(), memo->Top(), memo->Width(), memo->Height());
    QWidget* right = Window->Surface().Handle(designer::ghRight);
    DragOnForm(right, right->rect().center(), QPoint(-before.width() - 50, 0), formWidget);
    EXPECT_EQ(memo->Width(), 1);
    EXPECT_EQ(memo->Left(), before.left());
    Type("Width", "160");

    std::filesystem::create_directories(BREVIX_PNG_DIR);
    formWidget->grab().save(QString::fromStdString(std::string(BREVIX_PNG_DIR) + "/designer-resized.png"));
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    const std::string text = ReadFile(FormFile);
    EXPECT_NE(text.find("    Left = " + std::to_string(memo->Left()) + "\n    Top = " + std::to_string(memo->Top()) +
                        "\n    Width = 160\n    Height = " + std::to_string(memo->Height()) + "\n"),
              std::string::npos)
        << text;
}

// The notes program's own form, as its developer meets it in the designer: its handler
// names listed with the events, colours and cursors by name, the designer's own page of
// plain controls. Pictures of the designer window and of the form are kept for review.
TEST_F(DesignerWindowTest, TheNotesFormOpensWithItsHandlersColoursAndCursors) {
    const std::string notes = Dir.Path() + "NotesForm.form";
    std::filesystem::copy_file(NOTES_FORM, notes);
    Reopen(notes);
    vcl::TForm& form = Form->Form();
    auto* first = dynamic_cast<vcl::TWinControl*>(form.FindComponent("FirstButton"));
    ASSERT_NE(first, nullptr);

    QTest::mouseClick(first->Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    Settle();
    ASSERT_EQ(Window->Selected(), first);
    auto* pages = Window->findChild<QTabWidget*>("inspector");
    ASSERT_NE(pages, nullptr);
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier, pages->tabBar()->tabRect(1).center());
    EXPECT_EQ(pages->currentWidget(), Window->EventList());
    QTableWidget* events = Window->EventList();
    bool listed = false;
    for (int r = 0; r < events->rowCount(); ++r)
        listed |= events->item(r, 0)->text() == "OnClick" && events->item(r, 1)->text() == "FirstClick";
    EXPECT_TRUE(listed);
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier, pages->tabBar()->tabRect(0).center());

    EXPECT_EQ(Value("Color"), "clWindow");
    EXPECT_EQ(Value("Cursor"), "crDefault");
    TypeChoice("Cursor", "crHandPoint");
    EXPECT_EQ(first->Cursor(), vcl::crHandPoint);
    EXPECT_EQ(Value("Cursor"), "crHandPoint");
    TypeChoice("Color", "clRed");
    EXPECT_EQ(first->Color(), vcl::clRed);
    TypeChoice("Color", "12345");
    EXPECT_EQ(Value("Color"), "12345");
    TypeChoice("Color", "clNavy");
    EXPECT_TRUE(Record.Boxes.empty());

    // A label from the designer's own page lands where the form is clicked.
    auto* palette = Window->findChild<QTabBar*>("palette-pages");
    ASSERT_NE(palette, nullptr);
    int standard = -1;
    for (int i = 0; i < palette->count(); ++i)
        if (palette->tabText(i) == "Standard") standard = i;
    ASSERT_GE(standard, 0);
    QTest::mouseClick(palette, Qt::LeftButton, Qt::NoModifier, palette->tabRect(standard).center());
    Pick("TLabel");
    QTest::mouseClick(form.Handle(), Qt::LeftButton, Qt::NoModifier, QPoint(330, 46));
    Settle();
    ASSERT_NE(form.FindComponent("Label1"), nullptr);
    EXPECT_EQ(Window->Selected(), form.FindComponent("Label1"));

    // Shown as they would be reviewed: the designer beside the form, then the form alone.
    Window->Select(first);
    Settle();
    std::filesystem::create_directories(BREVIX_PNG_DIR);
    const QPixmap designer = Window->grab(), designed = form.Handle()->grab();
    QPixmap both(designer.width() + designed.width() + 8, std::max(designer.height(), designed.height()));
    both.fill(Qt::darkGray);
    {
        QPainter painter(&both);
        painter.drawPixmap(0, 0, designer);
        painter.drawPixmap(designer.width() + 8, 0, designed);
    }
    both.save(QString::fromStdString(std::string(BREVIX_PNG_DIR) + "/designer-notes.png"));

    // Saved with every handler name, the new names and the chosen active control.
    QTest::keyClick(Window.get(), Qt::Key_S, Qt::ControlModifier);
    Settle();
    const std::string text = ReadFile(notes);
    for (const char* line : {"      Color = 8388608\n", "      Cursor = -21\n", "      OnClick = FirstClick\n",
                             "    OnSetActiveRecord = GridSetActiveRecord\n", "    BeforePost = NotesBeforePost\n",
                             "  ActiveControl = Grid\n", "object Label1: TLabel"})
        EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

}  // namespace
