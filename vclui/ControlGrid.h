// A grid of replicated controls: one panel per row and record. The row of the current
// record holds the live panel with the real controls; every other row shows copies that
// the replicatable controls paint of themselves (in the paint-copy state) after the
// OnSetActiveRecord callback has moved the data to that row's record. What a record is
// belongs to whoever binds the grid to data; the grid only counts them.
#pragma once

#include <functional>

#include "vclui/Controls.h"
#include "vclui/Export.h"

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

    // Rows shown at once, and the height of one row's panel.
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

    // Called before a copy is painted, with the record to move the data to, and after
    // the copies with the current record again.
    TRecordEvent OnSetActiveRecord;
    // The user asked for another record (a click on its row, the arrow keys). The default,
    // when unassigned, is SetCurrentRecord.
    TRecordEvent OnChangeRecord;

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(TKeyCode& Key, TShiftState Shift) override;
    void WMSize(TMessage& Message) override;

private:
    void PlacePanel();
    void PaintCopy(int Row);
    void RequestRecord(int Record);

    TControlGridPanel* FPanel;
    int FRowCount = 3;
    int FPanelHeight = 72;
    int FRecordCount = 0;
    int FTopRecord = 0;
    int FCurrentRecord = 0;
};

}  // namespace vcl
