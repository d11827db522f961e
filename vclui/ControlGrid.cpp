#include "vclui/ControlGrid.h"

#include <algorithm>

#include "vclui/Canvas.h"

namespace vcl {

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

void TControlGrid::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FPanel->GetChildren(Proc, Root); }

TWinControl* TControlGrid::ChildContainer() { return FPanel; }

void TControlGrid::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WinClassName = "TControlGrid";
    Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TControlGrid::CreateWnd() {
    TCustomControl::CreateWnd();
    // Now that the border is known: room for exactly RowCount rows.
    SetHeight(FRowCount * FPanelHeight + (Height() - ClientHeight()));
    PlacePanel();
}

void TControlGrid::SetRowCount(int Value) {
    FRowCount = std::max(1, Value);
    SetHeight(FRowCount * FPanelHeight + (Height() - ClientHeight()));
    SetCurrentRecord(FCurrentRecord);
}

void TControlGrid::SetPanelHeight(int Value) {
    FPanelHeight = std::max(1, Value);
    SetHeight(FRowCount * FPanelHeight + (Height() - ClientHeight()));
    PlacePanel();
}

void TControlGrid::SetRecordCount(int Value) {
    FRecordCount = std::max(0, Value);
    SetCurrentRecord(std::min(FCurrentRecord, std::max(0, FRecordCount - 1)));
}

void TControlGrid::SetCurrentRecord(int Record) {
    FCurrentRecord = std::clamp(Record, 0, std::max(0, FRecordCount - 1));
    // Keep the current record's row in view.
    if (FCurrentRecord < FTopRecord) FTopRecord = FCurrentRecord;
    if (FCurrentRecord >= FTopRecord + FRowCount) FTopRecord = FCurrentRecord - FRowCount + 1;
    FTopRecord = std::max(0, std::min(FTopRecord, std::max(0, FRecordCount - FRowCount)));
    PlacePanel();
    Invalidate();
}

int TControlGrid::RecordOfRow(int Row) const {
    const int record = FTopRecord + Row;
    return Row >= 0 && Row < FRowCount && record < FRecordCount ? record : -1;
}

void TControlGrid::PlacePanel() {
    const int row = FCurrentRecord - FTopRecord;
    // One pixel short of the row, so the line between the rows shows.
    FPanel->SetBounds(0, row * FPanelHeight, ClientWidth(), FPanelHeight - 1);
    FPanel->SetVisible(FRecordCount > 0);
}

void TControlGrid::PaintCopy(int Row) {
    const int top = Row * FPanelHeight;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(FPanel->Color());
    canvas->FillRect(Rect(0, top, ClientWidth(), top + FPanelHeight));
    for (int i = 0; i < FPanel->ControlCount(); ++i) {
        auto* control = dynamic_cast<TWinControl*>(FPanel->Controls(i));
        if (control == nullptr || !control->Visible() || !(control->ControlStyle() & csReplicatable)) continue;
        control->SetControlState(control->ControlState() | csPaintCopy);
        struct Clear {
            TWinControl* c;
            ~Clear() { c->SetControlState(c->ControlState() & ~static_cast<TControlState>(csPaintCopy)); }
        } clear{control};
        control->PaintTo(canvas, control->Left(), top + control->Top());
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
    for (int row = 0; row < FRowCount; ++row) {
        const int record = RecordOfRow(row);
        if (record < 0 || record == FCurrentRecord) continue;
        if (OnSetActiveRecord) {
            back.moved = true;
            OnSetActiveRecord(this, record);
        }
        PaintCopy(row);
    }
    // Lines between the rows.
    canvas->Pen()->SetColor(clGray);
    for (int row = 1; row < FRowCount; ++row) {
        canvas->MoveTo(0, row * FPanelHeight - 1);
        canvas->LineTo(ClientWidth(), row * FPanelHeight - 1);
    }
}

void TControlGrid::RequestRecord(int Record) {
    if (Record < 0 || Record >= FRecordCount || Record == FCurrentRecord) return;
    if (OnChangeRecord) OnChangeRecord(this, Record);
    else SetCurrentRecord(Record);
}

void TControlGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && CanFocus()) SetFocus();
    if (Button == mbLeft) RequestRecord(RecordOfRow(Y / FPanelHeight));
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TControlGrid::KeyDown(TKeyCode& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    if (Key == VK_DOWN) RequestRecord(FCurrentRecord + 1);
    else if (Key == VK_UP) RequestRecord(FCurrentRecord - 1);
    else if (Key == VK_NEXT) RequestRecord(std::min(FRecordCount - 1, FCurrentRecord + FRowCount));
    else if (Key == VK_PRIOR) RequestRecord(std::max(0, FCurrentRecord - FRowCount));
    else return;
    Key = 0;
}

void TControlGrid::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    PlacePanel();
}

}  // namespace vcl
