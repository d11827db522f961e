// A grid of replicated controls: one panel per row and record. The row of the current
// record holds the live panel with the real controls; every other row shows copies that
// the replicatable controls paint of themselves (in the paint-copy state) after the
// OnSetActiveRecord callback has moved the data to that row's record. What a record is
// belongs to whoever binds the grid to data; the grid only counts them.
#pragma once

#include <functional>

#include "vclui/Controls.h"
#include "vclui/Export.h"

class QObject;
class QScrollBar;

namespace vcl {

class TControlGrid;

// The live panel: the controls of one record are placed on it.
class VCLUI_API TControlGridPanel : public TWinControl {
public:
    VCL_CLASS_INFO
    explicit TControlGridPanel(TControlGrid* Grid);
    TControlGrid* Grid() const { return FGrid; }

protected:
    void CreateParams(TCreateParams& Params) override;

private:
    TControlGrid* FGrid;
};

using TRecordEvent = std::function<void(TObject* Sender, int Record)>;

class VCLUI_API TControlGrid : public TCustomControl {
public:
    VCL_CLASS_INFO
    explicit TControlGrid(TComponent* AOwner);

    // The controls of the panel are stored in the grid's block and read back into it.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TWinControl* ChildContainer() override;

    TControlGridPanel* Panel() const { return FPanel; }

    // Whole rows shown at once (they follow the grid's height), and the height of one
    // row's panel. A row cut off at the bottom shows the next record's copy.
    int RowCount() const { return FRowCount; }
    void SetRowCount(int Value);
    int PanelHeight() const { return FPanelHeight; }
    void SetPanelHeight(int Value);
    // The number of records, the first record shown and the current one.
    int RecordCount() const { return FRecordCount; }
    void SetRecordCount(int Value);
    int TopRecord() const { return FTopRecord; }
    int CurrentRecord() const { return FCurrentRecord; }
    // Makes Record current: the live panel moves to its row and the rows are repainted.
    void SetCurrentRecord(int Record);
    // The record shown in a row, or -1 for a row below the last record.
    int RecordOfRow(int Row) const;
    // The vertical scroll bar (exists with the window): one step per record, a page per
    // rows in view. Moving it, or the mouse wheel, scrolls the rows and keeps the
    // current record among them.
    QScrollBar* ScrollBar() const { return FScrollBar; }
    // Width of the rows: the client area beside the scroll bar.
    int RowWidth() const;
    // Makes Record the first row shown, as far as the records allow.
    void ScrollTo(int Record);

    // Called before a copy is painted, with the record to move the data to, and after
    // the copies with the current record again.
    TRecordEvent OnSetActiveRecord;
    // The user asked for another record (a click on its row, the arrow keys). The default,
    // when unassigned, is SetCurrentRecord.
    TRecordEvent OnChangeRecord;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void Paint() override;
    void CMEnter(TMessage& Message) override;
    void CMExit(TMessage& Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(TKeyCode& Key, TShiftState Shift) override;
    void WMSize(TMessage& Message) override;

private:
    void PlacePanel();
    void UpdateScrollBar();
    void PaintCopy(int Row);
    void RequestRecord(int Record);
    // Rows painted: the whole rows and one cut off at the bottom.
    int PaintedRows() const;
    void RowsFollowHeight();

    TControlGridPanel* FPanel;
    int FRowCount = 3;
    int FPanelHeight = 72;
    int FRecordCount = 0;
    int FTopRecord = 0;
    int FCurrentRecord = 0;
    QScrollBar* FScrollBar = nullptr;  // a child of the window
    QObject* FWheel = nullptr;         // hands the wheel to the scroll bar
};

}  // namespace vcl
