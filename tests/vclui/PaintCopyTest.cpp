// Painting: the hidden paint control, controls painted as copies into another canvas,
// and the grid of replicated controls that paints every row but the current one that way.
#include <QFrame>
#include <QImage>
#include <QPlainTextEdit>

#include "ControlTestSupport.h"
#include "vclui/Canvas.h"
#include "vclui/ControlGrid.h"
#include "vclui/Memo.h"
#include "vclui/PaintControl.h"
#include "vclui/QtConvert_p.h"
#include "vclui/WindowCalls.h"

using namespace vcl;

namespace {

// The records a grid shows: a text and a colour each; Active is where the data is.
struct Records {
    std::vector<std::string> Texts = {"Alpha\r\nfirst record", "Beta\r\nsecond record", "Gamma\r\nthird", "Delta"};
    std::vector<TColor> Colors = {clRed, clGreen, clBlue, clYellow};
    int Active = 0;
};

// A memo bound to the records that paints copies the way a data-aware memo does: the
// record's text goes to a hidden editor, which paints itself into the paint message's
// device context.
class RecordMemo : public TMemo {
public:
    RecordMemo(TComponent* owner, Records& records)
        : TMemo(owner), FRecords(records), FPaintControl(std::make_unique<TPaintControl>(this, "EDIT")) {
        SetControlStyle(ControlStyle() | csReplicatable);
    }
    ~RecordMemo() override { FPaintControl.reset(); }

    void WndProc(TMessage& Message) override {
        // The hidden editor must match the memo's window, size and font.
        if (Message.Msg == WM_CREATE || Message.Msg == WM_WINDOWPOSCHANGED || Message.Msg == CM_FONTCHANGED)
            FPaintControl->DestroyHandle();
        TMemo::WndProc(Message);
    }

protected:
    void WMPaint(TMessage& Message) override {
        if (!(ControlState() & csPaintCopy)) {
            TMemo::WMPaint(Message);
            return;
        }
        const std::string text = AdjustLineBreaks(FRecords.Texts[static_cast<size_t>(FRecords.Active)]);
        SendMessage(FPaintControl->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessage(FPaintControl->Handle(), WM_ERASEBKGND, Message.WParam, 0);
        SendMessage(FPaintControl->Handle(), WM_PAINT, Message.WParam, 0);
    }

private:
    Records& FRecords;
    std::unique_ptr<TPaintControl> FPaintControl;
};

// A control that paints the record's colour on its canvas, live and as a copy.
class Swatch : public TCustomControl {
public:
    Swatch(TComponent* owner, Records& records) : TCustomControl(owner), FRecords(records) {
        SetControlStyle(ControlStyle() | csReplicatable | csOpaque);
    }
    int Paints = 0;

protected:
    void Paint() override {
        ++Paints;
        Canvas()->Brush()->SetColor(FRecords.Colors[static_cast<size_t>(FRecords.Active)]);
        Canvas()->FillRect(ClientRect());
    }

private:
    Records& FRecords;
};

// Dark pixels (text) in a rectangle of an image.
int DarkPixels(const QImage& image, const QRect& r) {
    int dark = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 96) ++dark;
    return dark;
}

TEST(PaintControl, PaintsAGivenTextIntoAGivenCanvas) {
    TForm form(nullptr);
    TMemo memo(&form);
    memo.SetParent(&form);
    memo.SetBounds(0, 0, 160, 60);
    memo.SetColor(clYellow);
    TPaintControl paint(&memo, "EDIT");
    EXPECT_FALSE(paint.HandleAllocated());
    HWND editor = paint.Handle();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(editor->size(), QSize(memo.ClientWidth(), memo.ClientHeight()));

    QImage image(memo.ClientWidth(), memo.ClientHeight(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    TCanvas canvas;
    canvas.BeginDraw(&image);
    const char* text = "Hello";
    EXPECT_EQ(SendMessage(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_EQ(SendMessage(editor, WM_GETTEXTLENGTH, 0, 0), 5);
    EXPECT_EQ(SendMessage(editor, WM_ERASEBKGND, DCToWParam(&canvas), 0), 1);
    SendMessage(editor, WM_PAINT, DCToWParam(&canvas), 0);
    canvas.EndDraw();
    // The owner's colour as background, and the text on it.
    EXPECT_EQ(QColor(image.pixel(image.width() - 2, image.height() - 2)), QColor(Qt::yellow));
    EXPECT_GT(DarkPixels(image, QRect(0, 0, 60, 25)), 10);

    paint.DestroyHandle();
    EXPECT_FALSE(paint.HandleAllocated());
    EXPECT_THROW(TPaintControl(&memo, "BUTTON").Handle(), EInvalidOperation);
}

class ReplicatedGrid : public vcltest::FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        Form->SetCaption("Customers");
        Form->SetBounds(0, 0, 420, 330);

        Notes = new TMemo(Form.get());
        Notes->SetParent(Form.get());
        Notes->SetBounds(8, 8, 404, 76);
        Notes->SetScrollBars(ssVertical);
        Notes->SetText(
            "A memo on a form.\r\nThe grid below shows four records, three at a time;\r\n"
            "the current one is live, the others are painted copies.\r\nMore lines\r\nto scroll");

        Grid = new TControlGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetPanelHeight(72);
        Grid->SetRowCount(3);
        Grid->SetBounds(8, 92, 404, Grid->Height());
        Memo = new RecordMemo(Form.get(), Data);
        Memo->SetParent(Grid->Panel());
        Memo->SetBounds(6, 6, 250, 60);
        Memo->SetText(Data.Texts[0]);
        Color = new Swatch(Form.get(), Data);
        Color->SetParent(Grid->Panel());
        Color->SetBounds(266, 6, 60, 60);
        Grid->OnSetActiveRecord = [this](TObject*, int record) {
            Moves.push_back(record);
            Data.Active = record;
        };
        Grid->OnChangeRecord = [this](TObject*, int record) {
            Data.Active = record;
            Grid->SetCurrentRecord(record);
            Memo->SetText(Data.Texts[static_cast<size_t>(record)]);
        };
        Grid->SetRecordCount(4);
        ShowForm();
    }

    // The top-left of a row's memo and swatch in form coordinates.
    QPoint RowOrigin(int row) {
        const QPoint client = static_cast<QFrame*>(Grid->Handle())->contentsRect().topLeft();
        return Grid->Handle()->mapTo(Form->Handle(), client + QPoint(0, row * 72));
    }

    Records Data;
    TMemo* Notes = nullptr;
    TControlGrid* Grid = nullptr;
    RecordMemo* Memo = nullptr;
    Swatch* Color = nullptr;
    std::vector<int> Moves;
};

TEST_F(ReplicatedGrid, OtherRowsArePaintedAsCopiesOfTheirRecords) {
    const QImage image = SavePng("replicated-grid");
    // Copies of records 1 and 2, then the data back on the current record.
    ASSERT_GE(Moves.size(), 3u);
    EXPECT_EQ(std::vector<int>(Moves.end() - 3, Moves.end()), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(Data.Active, 0);
    EXPECT_EQ(Memo->ControlState() & csPaintCopy, 0u);

    // The live panel sits on row 0; rows 1 and 2 show their own text and colour.
    EXPECT_EQ(Grid->Panel()->Top(), 0);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QPoint at = RowOrigin(row);
        EXPECT_GT(DarkPixels(image, QRect(at + QPoint(10, 8), QSize(120, 40))), 20) << "no text in the memo";
        EXPECT_EQ(QColor(image.pixel(at + QPoint(300, 36))), ToQColor(Data.Colors[static_cast<size_t>(row)]));
    }
}

TEST_F(ReplicatedGrid, AClickOnACopyMakesItsRecordCurrent) {
    Click(Grid, 100, 2 * 72 + 30);
    EXPECT_EQ(Grid->CurrentRecord(), 2);
    EXPECT_EQ(Grid->Panel()->Top(), 2 * 72);
    EXPECT_EQ(Memo->Text(), Data.Texts[2]);
    Key(Qt::Key_Down);  // the grid has the focus: the next record, scrolled into view
    EXPECT_EQ(Grid->CurrentRecord(), 3);
    EXPECT_EQ(Grid->TopRecord(), 1);
    const QImage image = SavePng("replicated-grid-last-record");
    // Rows now show records 1, 2 (copies) and 3 (live).
    EXPECT_EQ(QColor(image.pixel(RowOrigin(0) + QPoint(300, 36))), ToQColor(clGreen));
    EXPECT_EQ(QColor(image.pixel(RowOrigin(1) + QPoint(300, 36))), ToQColor(clBlue));
    EXPECT_EQ(QColor(image.pixel(RowOrigin(2) + QPoint(300, 36))), ToQColor(clYellow));
    EXPECT_EQ(Data.Active, 3);
}

}  // namespace
