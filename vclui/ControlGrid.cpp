/*
 * Shows a window of FRowCount records starting at FTopRecord, with one live panel on the current
 * record's row and painted copies on the others. User input from keys, mouse and scroll bar goes
 * through RequestRecord, which either calls OnChangeRecord or moves directly. SetCurrentRecord is
 * the common end point: it clamps the record, adjusts FTopRecord, then places the panel, updates
 * the scroll bar and repaints. Paint moves the bound data from record to record through
 * OnSetActiveRecord and puts it back at the end. The row count and the height follow each other,
 * so both directions must agree on the rounding.
 */
#include "vclui/ControlGrid.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "vclui/Canvas.h"
#include "vclui/Forms.h"

namespace vcl {

namespace {

// The strip left of the rows that marks the current one.
constexpr int kMarkerWidth = 6;
// The live panel's colour while the grid itself has the focus.
constexpr TColor kFocusedRowColor = 0xF4E2CC;

// Turns the wheel over the grid into scroll bar steps.
class TWheelToScrollBar : public QObject {
public:
    TWheelToScrollBar(QObject* Parent, QScrollBar* Bar) : QObject(Parent), FBar(Bar) {}
    // Returning true consumes the wheel event, so the widget under the mouse does not handle it as
    // well. The bar's valueChanged then leads to ScrollTo.
    bool eventFilter(QObject*, QEvent* Event) override {
        if (Event->type() != QEvent::Wheel) return false;
        QCoreApplication::sendEvent(FBar, Event);
        return true;
    }

private:
    QScrollBar* FBar;
};

}  // namespace

TControlGridPanel::TControlGridPanel(TControlGrid* Grid) : TWinControl(Grid), FGrid(Grid) {
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetParentColor(true);
}

void TControlGridPanel::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.WinClassName = "TControlGridPanel";
}

TControlGrid::TControlGrid(TComponent* AOwner) : TCustomControl(AOwner), FPanel(new TControlGridPanel(this)) {
    SetControlStyle(ControlStyle() | csOpaque);
    SetColor(clBtnFace);
    SetTabStop(true);
    FPanel->SetParent(this);
    SetBounds(0, 0, 200, FRowCount * FPanelHeight + 4);
    PlacePanel();
}

// The panel itself is skipped: its children are reported as the grid's own, and ChildContainer
// names the panel as the place to put them when they are read back.
void TControlGrid::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FPanel->GetChildren(Proc, Root); }

TWinControl* TControlGrid::ChildContainer() { return FPanel; }

void TControlGrid::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WinClassName = "TControlGrid";
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TControlGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    FScrollBar = new QScrollBar(Qt::Vertical, Handle());
    FScrollBar->setFocusPolicy(Qt::NoFocus);
    FScrollBar->setSingleStep(1);
    // Qt emits this signal, and exceptions must not pass through Qt's code, so they are handled
    // here.
    QObject::connect(FScrollBar, &QScrollBar::valueChanged, [this](int value) {
        try {
            ScrollTo(value);
        } catch (...) {
            HandleCurrentException(this);
        }
    });
    FWheel = new TWheelToScrollBar(Handle(), FScrollBar);
    Handle()->installEventFilter(FWheel);
    // An event filter sees only the events of the object it is installed on, so the panel needs it
    // as well as the grid's window.
    FPanel->Handle()->installEventFilter(FWheel);
    FScrollBar->show();
    // Now that the border is known: room for exactly RowCount rows.
    SetHeight(FRowCount * FPanelHeight + (Height() - ClientHeight()));
    PlacePanel();
}

void TControlGrid::DestroyWnd() {
    // Both are children of the window and go with it.
    FScrollBar = nullptr;
    // Cleared before the window goes, because RowWidth and UpdateScrollBar test FScrollBar for
    // null and may not meet a dangling pointer.
    FWheel = nullptr;
    TCustomControl::DestroyWnd();
}

// Until the window exists the bar counts as 0 wide. With a client width of 196 and a bar of 16,
// the rows get 196 - 16 - 6 = 174.
int TControlGrid::RowWidth() const {
    const int bar = FScrollBar != nullptr ? FScrollBar->sizeHint().width() : 0;
    return std::max(0, ClientWidth() - bar - kMarkerWidth);
}

// The height is made an exact multiple of the row height, so RowsFollowHeight arrives at the same
// count when the resize reaches WMSize.
void TControlGrid::SetRowCount(int Value) {
    FRowCount = std::max(1, Value);
    SetHeight(FRowCount * FPanelHeight + (Height() - ClientHeight()));
    SetCurrentRecord(FCurrentRecord);
}

void TControlGrid::SetPanelHeight(int Value) {
    // Stored before the height changes, since RowsFollowHeight divides by it; the minimum of 1
    // keeps those divisions valid.
    FPanelHeight = std::max(1, Value);
    SetHeight(FRowCount * FPanelHeight + (Height() - ClientHeight()));
    PlacePanel();
}

void TControlGrid::SetRecordCount(int Value) {
    FRecordCount = std::max(0, Value);
    // When records disappear the current one falls back to the last, or to 0 when none are left.
    // OnChangeRecord is not called for this.
    SetCurrentRecord(std::min(FCurrentRecord, std::max(0, FRecordCount - 1)));
}

// Moves without asking OnChangeRecord, so a handler of that event can call it to carry out the
// move. With no records the current record is 0.
void TControlGrid::SetCurrentRecord(int Record) {
    FCurrentRecord = std::clamp(Record, 0, std::max(0, FRecordCount - 1));
    // Keep the current record's row in view.
    if (FCurrentRecord < FTopRecord) FTopRecord = FCurrentRecord;
    // With 3 rows, top 0 and record 5 wanted, the top becomes 5 - 3 + 1 = 3, showing records 3 to
    // 5.
    if (FCurrentRecord >= FTopRecord + FRowCount) FTopRecord = FCurrentRecord - FRowCount + 1;
    // Keeps the last page full: 10 records in 3 rows allow a top of at most 7.
    FTopRecord = std::max(0, std::min(FTopRecord, std::max(0, FRecordCount - FRowCount)));
    PlacePanel();
    UpdateScrollBar();
    Invalidate();
}

// With 3 rows, 10 records and record 2 current, scrolling to 5 asks for record 5, the nearest in
// rows 5 to 7. OnChangeRecord may decline, so FCurrentRecord is tested again before the top is
// moved.
void TControlGrid::ScrollTo(int Record) {
    const int top = std::max(0, std::min(Record, FRecordCount - FRowCount));
    if (top == FTopRecord) return;
    // The live row must stay in view: the nearest record in view becomes current.
    const int wanted = std::clamp(FCurrentRecord, top, top + FRowCount - 1);
    if (wanted != FCurrentRecord) RequestRecord(wanted);
    // The rows start there once the current record is among them; a refused move puts
    // them back around the current record.
    if (FCurrentRecord >= top && FCurrentRecord < top + FRowCount) FTopRecord = top;
    // Needed even when the record did not change: it places the panel and sets the scroll bar back
    // to the top really in use.
    SetCurrentRecord(FCurrentRecord);
}

// Rounds up, where RowsFollowHeight rounds down: a client height of 200 with rows of 72 paints 3
// rows but counts 2 whole ones.
int TControlGrid::PaintedRows() const { return std::max(1, (ClientHeight() + FPanelHeight - 1) / FPanelHeight); }

int TControlGrid::RecordOfRow(int Row) const {
    const int record = FTopRecord + Row;
    return Row >= 0 && Row < PaintedRows() && record < FRecordCount ? record : -1;
}

void TControlGrid::RowsFollowHeight() {
    const int rows = std::max(1, ClientHeight() / FPanelHeight);
    if (rows == FRowCount) return;
    FRowCount = rows;
    SetCurrentRecord(FCurrentRecord);
}

void TControlGrid::PlacePanel() {
    const int row = FCurrentRecord - FTopRecord;
    // One pixel short of the row, so the line between the rows shows.
    FPanel->SetBounds(kMarkerWidth, row * FPanelHeight, RowWidth(), FPanelHeight - 1);
    // Without records there is no row for the live controls to stand on, so they are hidden.
    FPanel->SetVisible(FRecordCount > 0);
}

void TControlGrid::UpdateScrollBar() {
    if (FScrollBar == nullptr) return;
    // Without the blocker, setRange and setValue would emit valueChanged and re-enter ScrollTo
    // while the grid is still being updated.
    const QSignalBlocker quiet(FScrollBar);
    const TRect client = ClientRect();
    const int width = FScrollBar->sizeHint().width();
    // The bar is placed in window coordinates, so half of the border's total is added to get from
    // the client area to the window.
    FScrollBar->setGeometry(client.Right - width + (Width() - ClientWidth()) / 2, (Height() - ClientHeight()) / 2,
                            width, client.Height());
    // The bar's value is the top record, so its maximum is the highest top that still fills the
    // rows.
    FScrollBar->setRange(0, std::max(0, FRecordCount - FRowCount));
    FScrollBar->setPageStep(FRowCount);
    FScrollBar->setValue(FTopRecord);
    FScrollBar->setEnabled(FRecordCount > FRowCount);
}

void TControlGrid::PaintCopy(int Row) {
    const int top = Row * FPanelHeight;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(Rect(kMarkerWidth, top, kMarkerWidth + RowWidth(), top + FPanelHeight));
    for (int i = 0; i < FPanel->ControlCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(FPanel->Controls(i));
        // Controls without csReplicatable appear on the live row only.
        if (control == nullptr || !control->Visible() || !(control->ControlStyle() & csReplicatable)) continue;
        control->SetControlState(control->ControlState() | csPaintCopy);
        // The destructor takes the flag off even when PaintTo throws; a control left in the
        // paint-copy state would go on painting as a copy.
        struct Clear {
            TWinControl* c;
            ~Clear() { c->SetControlState(c->ControlState() & ~static_cast<TControlState>(csPaintCopy)); }
        } clear{control};
        control->PaintTo(canvas, kMarkerWidth + control->Left(), top + control->Top());
    }
}

void TControlGrid::Paint() {
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(ClientRect());
    struct Back {
        TControlGrid* grid;
        bool moved = false;
        ~Back() {
            // The live controls show the current record again, whatever happened.
            if (moved && grid->OnSetActiveRecord) grid->OnSetActiveRecord(grid, grid->FCurrentRecord);
        }
    } back{this};
    const int rows = PaintedRows();
    for (int row = 0; row < rows; ++row) {
        const int record = RecordOfRow(row);
        // The live panel covers the current row, so no copy is painted there.
        if (record < 0 || record == FCurrentRecord) continue;
        if (OnSetActiveRecord) {
            // Set before the call, so the data goes back to the current record even if the handler
            // throws after moving it.
            back.moved = true;
            OnSetActiveRecord(this, record);
        }
        PaintCopy(row);
    }
    // The current row's marker.
    if (FRecordCount > 0) {
        const int top = (FCurrentRecord - FTopRecord) * FPanelHeight;
        canvas->Brush()->SetColor(clHighlight);
        // One pixel narrower than the strip and one shorter than the row, which leaves a gap
        // beside the panel and room for the line.
        canvas->FillRect(Rect(0, top, kMarkerWidth - 1, top + FPanelHeight - 1));
    }
    // Lines below the rows that show a record.
    canvas->Pen()->SetColor(clGray);
    for (int row = 1; row < rows && RecordOfRow(row - 1) >= 0; ++row) {
        canvas->MoveTo(0, row * FPanelHeight - 1);
        canvas->LineTo(kMarkerWidth + RowWidth(), row * FPanelHeight - 1);
    }
}

// Callers may pass any number: the -1 from RecordOfRow, a step past either end and the current
// record are all ignored. With OnChangeRecord assigned, nothing moves unless the handler makes it.
void TControlGrid::RequestRecord(int Record) {
    if (Record < 0 || Record >= FRecordCount || Record == FCurrentRecord) return;
    if (OnChangeRecord) OnChangeRecord(this, Record);
    else SetCurrentRecord(Record);
}

void TControlGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    const int record = RecordOfRow(Y / FPanelHeight);
    // A press on the live row that its controls did not take (Qt hands it on to the
    // parents) leaves the focus where that control put it.
    const bool onLiveRow = record == FCurrentRecord && X >= kMarkerWidth;
    // The marker strip of the current row does not count as the live row, so a click there focuses
    // the grid while RequestRecord ignores the unchanged record.
    if (Button == mbLeft && !onLiveRow) {
        if (CanFocus()) SetFocus();
        RequestRecord(record);
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TControlGrid::KeyDown(TKeyCode& Key, TShiftState Shift) {
    // The inherited handling runs first; if it sets Key to 0, none of the cases below match and
    // the grid does not move.
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_DOWN) RequestRecord(FCurrentRecord + 1);
    else if (Key == VK_UP) RequestRecord(FCurrentRecord - 1);
    else if (Key == VK_NEXT) RequestRecord(std::min(FRecordCount - 1, FCurrentRecord + FRowCount));
    else if (Key == VK_PRIOR) RequestRecord(std::max(0, FCurrentRecord - FRowCount));
    else if (Key == VK_HOME) RequestRecord(0);
    else if (Key == VK_END) RequestRecord(FRecordCount - 1);
    else return;
    // Marks the key as used, even when the request had no effect, such as VK_UP on the first
    // record.
    Key = 0;
}

void TControlGrid::CMEnter(TMessage& Message) {
    FPanel->SetColor(kFocusedRowColor);
    TCustomControl::CMEnter(Message);
}

void TControlGrid::CMExit(TMessage& Message) {
    // Follows the grid's colour again instead of restoring a saved one, so a colour change made in
    // the meantime takes effect.
    FPanel->SetParentColor(true);
    TCustomControl::CMExit(Message);
}

void TControlGrid::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    RowsFollowHeight();
    // RowsFollowHeight returns early when the row count is unchanged, so a change of width alone
    // still needs these two calls.
    PlacePanel();
    UpdateScrollBar();
}

}  // namespace vcl
