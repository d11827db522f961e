// The notes window as a desktop window: its parts follow its size, the grid of notes is
// moved through with keys, the wheel, the scroll bar and clicks, focus shows on every
// control, and pictures come in from files fitted to their place and go out as PNG.
#include <QScrollBar>
#include <QWheelEvent>

#include "NotesFixture.h"
#include "vclui/Bitmap.h"
#include "vclui/Picture.h"

namespace {

using namespace notestest;

// A control's window in the coordinates of the form's window.
QRect Placed(vcl::TWinControl& control, QWidget* form) {
    return QRect(control.Handle()->mapTo(form, QPoint(0, 0)), control.Handle()->size());
}

TEST_F(NotesWindow, ThePartsFollowTheWindowsSizeDownToAMinimum) {
    Open();
    auto& status = *static_cast<vcl::TWinControl*>(Form().FindComponent("StatusLine"));
    vcl::TControlGrid& grid = Window->Grid();
    QWidget* form = Form().Handle();
    const QRect cancel = Placed(Window->Button("CancelButton"), form);
    const QRect search = Placed(Window->SearchBox(), form);
    int gridArea = 0, documentArea = 0;
    for (const QSize size : {QSize(900, 600), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        Resize(size.width(), size.height());
        const QImage shot = Shot("notes-" + std::to_string(size.width()) + "x" + std::to_string(size.height()));
        ASSERT_EQ(shot.size(), size);
        const QRect statusLine = Placed(status, form), rows = Placed(grid, form),
                    document = Placed(Window->Document(), form);
        // The status line spans the bottom; the grid and the document end above it and
        // reach the window's edges less a margin.
        EXPECT_EQ(statusLine, QRect(0, size.height() - statusLine.height(), size.width(), statusLine.height()));
        EXPECT_LT(rows.bottom(), statusLine.top());
        EXPECT_GT(rows.bottom(), statusLine.top() - 16);
        EXPECT_LT(document.bottom(), statusLine.top());
        EXPECT_GT(document.bottom(), statusLine.top() - 16);
        EXPECT_LT(rows.right(), document.left());
        EXPECT_GT(document.right(), size.width() - 16);
        EXPECT_LE(document.right(), size.width() - 1);
        // Both grow with the window.
        EXPECT_GT(rows.width() * rows.height(), gridArea);
        EXPECT_GT(document.width() * document.height(), documentArea);
        gridArea = rows.width() * rows.height();
        documentArea = document.width() * document.height();
        // The tool bar keeps its place.
        EXPECT_EQ(Placed(Window->Button("CancelButton"), form), cancel);
        EXPECT_EQ(Placed(Window->SearchBox(), form), search);
        // The rows in view follow the grid's height; the note of the live row ends
        // inside the row, short of the scroll bar.
        EXPECT_EQ(grid.RowCount(), grid.ClientHeight() / grid.PanelHeight());
        EXPECT_LT(Placed(Window->Note(), form).right(), Placed(grid, form).left() + grid.RowWidth() + 8);
        // Every row in view shows its note (the last may be cut off).
        for (int row = 0; row < grid.RowCount(); ++row) EXPECT_GT(DarkPixels(shot, NoteInRow(row)), 300) << row;
    }
    // Smaller than its parts need it does not get.
    Resize(400, 300);
    EXPECT_GE(form->width(), 800);
    EXPECT_GE(form->height(), 480);
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_F(NotesWindow, TheGridOfTwoThousandNotesMovesByKeysWheelScrollBarAndClicks) {
    Open();
    GrowTo(2000);
    Open();
    vcl::TControlGrid& grid = Window->Grid();
    vcl::TSQLiteTable& table = Window->Table();
    ASSERT_EQ(table.RecordCount(), 2000);
    // A click on another row (beside its controls) selects its note and focuses the grid.
    Click(grid, 3, grid.PanelHeight() + 20);
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_TRUE(grid.Focused());
    const int rows = grid.RowCount();
    ASSERT_GE(rows, 3);
    struct Step {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int recNo;
    };
    for (const Step& step :
         {Step{Qt::Key_PageDown, Qt::NoModifier, 2 + rows}, Step{Qt::Key_PageDown, Qt::NoModifier, 2 + 2 * rows},
          Step{Qt::Key_PageUp, Qt::NoModifier, 2 + rows}, Step{Qt::Key_Down, Qt::NoModifier, 3 + rows},
          Step{Qt::Key_End, Qt::NoModifier, 2000}, Step{Qt::Key_Home, Qt::NoModifier, 1},
          Step{Qt::Key_End, Qt::ControlModifier, 2000}, Step{Qt::Key_Up, Qt::NoModifier, 1999},
          Step{Qt::Key_Home, Qt::ControlModifier, 1}}) {
        SCOPED_TRACE(step.recNo);
        Key(step.key, step.modifiers);
        EXPECT_EQ(table.RecNo(), step.recNo);
        EXPECT_EQ(grid.CurrentRecord(), step.recNo - 1);
        EXPECT_GE(grid.CurrentRecord(), grid.TopRecord());
        EXPECT_LT(grid.CurrentRecord(), grid.TopRecord() + rows);
    }
    // The wheel scrolls the rows; the current note moves along only to stay in view.
    QWidget* handle = grid.Handle();
    const QPoint at(handle->width() / 2, grid.PanelHeight() * 2);
    QWheelEvent wheel(at, handle->mapToGlobal(at), QPoint(), QPoint(0, -120 * 2), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(handle, &wheel);
    QApplication::processEvents();
    EXPECT_GT(grid.TopRecord(), 0);
    EXPECT_EQ(table.RecNo(), grid.TopRecord() + 1);
    // The scroll bar's slider dragged to the middle.
    QScrollBar* bar = grid.ScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 2000 - rows);
    EXPECT_EQ(bar->pageStep(), rows);
    bar->setSliderPosition(1000 - rows / 2);
    QApplication::processEvents();
    EXPECT_EQ(grid.TopRecord(), 1000 - rows / 2);
    EXPECT_EQ(table.RecNo(), grid.TopRecord() + 1);
    Key(Qt::Key_Down);
    const QImage shot = Shot("notes-grid-middle");
    EXPECT_EQ(table.RecNo(), grid.TopRecord() + 2);
    EXPECT_EQ(Window->StatusText().rfind("Note " + std::to_string(table.RecNo()) + " of 2000", 0), 0u);
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(row);
        EXPECT_GT(DarkPixels(shot, NoteInRow(row)), 300);
        EXPECT_GT(Colours(shot, PictureInRow(row)), 40);
        // Only the current row carries the marker.
        const QColor marker = shot.pixelColor(At(grid, 2, row * grid.PanelHeight() + 30));
        const bool marked = marker.blue() > 100 && marker.red() < 80 && marker.green() < 80;
        EXPECT_EQ(marked, row == 1) << marker.name().toStdString();
    }
    EXPECT_TRUE(Record.Exceptions.empty());
}

TEST_F(NotesWindow, FocusShowsOnEveryControlAndAClickOnThePictureTakesIt) {
    Open();
    ASSERT_TRUE(Window->Grid().Focused());
    // Tab goes through the window's controls; each looks different with the focus than
    // without it.
    std::vector<vcl::TWinControl*> seen;
    QImage before = Shot("notes-focus");
    for (int tab = 0; tab < 24; ++tab) {
        vcl::TWinControl* focused = vcl::FindControl(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        if (!seen.empty() && focused == seen.front()) break;
        seen.push_back(focused);
        Key(Qt::Key_Tab);
        const QImage after = Shot("notes-focus");
        const QRect r = Placed(*focused, Form().Handle());
        EXPECT_NE(before.copy(r), after.copy(r)) << focused->Name();
        before = after;
    }
    std::set<std::string> names;
    for (vcl::TWinControl* c : seen) names.insert(c->Name());
    for (const char* name : {"Grid", "Picture", "Note", "Document", "SearchBox", "OpenButton", "NewButton"})
        EXPECT_TRUE(names.count(name)) << name;

    Click(Window->Document(), 40, 40);
    ASSERT_TRUE(Window->Document().Focused());
    Click(Window->Picture(), 40, 40);
    EXPECT_TRUE(Window->Picture().Focused());
    // The focused picture's edge is drawn in the highlight colour.
    const QImage shot = Shot("notes-picture-focused");
    const QRect picture = Placed(Window->Picture(), Form().Handle());
    EXPECT_EQ(shot.pixelColor(picture.left() + 1, picture.center().y()),
              QApplication::palette().color(QPalette::Highlight));
    EXPECT_TRUE(Record.Exceptions.empty());
}

// A picture as a file of the given format: the left half red, the right half blue.
std::string PictureFile(const std::string& path, const char* format, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, x < width / 2 ? QColor(220, 30, 30) : QColor(30, 30, 220));
    EXPECT_TRUE(image.save(QString::fromStdString(path), format));
    return path;
}

TEST_F(NotesWindow, PicturesComeFromFilesFittedWithTheirProportionsAndLeaveAsPng) {
    Open();
    std::string answer;
    notes::Prompts().AskFile = [&answer](QWidget*, notes::TFileQuestion, const std::string&) { return answer; };
    for (const char* format : {"png", "jpg", "bmp"}) {
        SCOPED_TRACE(format);
        answer = PictureFile(dir / (std::string("wide.") + format), format, 300, 100);
        Press("ImportButton");
        ASSERT_EQ(Window->Table().State(), vcl::dsEdit);
        // Fitted: the width fills the picture, the height keeps the proportion, centred.
        const QImage shot = Shot(std::string("notes-imported-") + format);
        const QRect picture = Placed(Window->Picture(), Form().Handle());
        const QColor left = shot.pixelColor(picture.left() + picture.width() / 4, picture.center().y());
        const QColor right = shot.pixelColor(picture.left() + picture.width() * 3 / 4, picture.center().y());
        const QColor above = shot.pixelColor(picture.center().x(), picture.top() + 12);
        EXPECT_GT(left.red(), 180);
        EXPECT_LT(left.blue(), 80);
        EXPECT_GT(right.blue(), 180);
        EXPECT_LT(right.red(), 80);
        EXPECT_LT(std::abs(above.red() - above.blue()), 60) << above.name().toStdString();  // the background
        Press("PostButton");
        // Stored as a bitmap of the file's size.
        const std::string stored = ToolGet("picture", 1);
        ASSERT_GT(stored.size(), 30u);
        EXPECT_EQ(stored.substr(8, 2), "BM");
        const auto* bitmap = dynamic_cast<const vcl::TBitmap*>(Window->Picture().Picture()->Graphic());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), 300);
        EXPECT_EQ(bitmap->Height(), 100);
    }
    // Out as PNG, pixel for pixel what the note holds.
    answer = dir / "out.png";
    Press("ExportPictureButton");
    QImage out;
    ASSERT_TRUE(out.load(QString::fromStdString(answer)));
    EXPECT_EQ(out.size(), QSize(300, 100));
    EXPECT_EQ(out.convertToFormat(QImage::Format_RGB32),
              static_cast<const vcl::TBitmap*>(Window->Picture().Picture()->Graphic())
                  ->ToImage()
                  .convertToFormat(QImage::Format_RGB32));
    // A file that is no picture changes nothing and says so.
    answer = dir / "wide.txt";
    brevix::test::WriteFile(answer, "not a picture");
    Press("ImportButton");
    EXPECT_EQ(Window->Table().State(), vcl::dsBrowse);
    ASSERT_EQ(Record.Boxes.size(), 1u);
    EXPECT_NE(Record.Boxes[0].second.find("Cannot import the picture"), std::string::npos) << Record.Boxes[0].second;
    EXPECT_TRUE(Record.Exceptions.empty());
}

}  // namespace
