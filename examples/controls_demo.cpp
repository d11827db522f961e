// A form with a memo and a grid of replicated controls, to try the controls by hand.
//
//   build/bin/controls_demo                 opens the form on the desktop
//   build/bin/controls_demo --grab out.png  draws it without a display and saves a picture
#include <QApplication>
#include <QPixmap>
#include <QWidget>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vclui/ControlGrid.h"
#include "vclui/Dialogs.h"
#include "vclui/Forms.h"
#include "vclui/Memo.h"
#include "vclui/PaintControl.h"
#include "vclui/WindowCalls.h"

using namespace vcl;

namespace {

// A memo over a list of records. The live memo edits the current record; for copies it
// hands the record being painted to a hidden editor, which paints it where the grid asks.
class RecordMemo : public TMemo {
public:
    // The list and the index are kept by reference, so a paint sees the record number that the
    // grid's handlers in main stored last.
    RecordMemo(TComponent* owner, std::vector<std::string>& records, int& active)
        : TMemo(owner), FRecords(records), FActive(active), FPaint(std::make_unique<TPaintControl>(this, "EDIT")) {
        SetControlStyle(ControlStyle() | csReplicatable);
    }
    ~RecordMemo() override { FPaint.reset(); }

    void WndProc(TMessage& Message) override {
        // A new window, another size or another font makes the hidden editor stale. Its handle is
        // dropped here, and the next copy to be painted asks for it again through Handle().
        if (Message.Msg == WM_CREATE || Message.Msg == WM_WINDOWPOSCHANGED || Message.Msg == CM_FONTCHANGED)
            FPaint->DestroyHandle();
        TMemo::WndProc(Message);
    }

protected:
    void WMPaint(TMessage& Message) override {
        if (!(ControlState() & csPaintCopy)) {
            TMemo::WMPaint(Message);
            return;
        }
        // The index is not range-checked here; it relies on the grid handing out numbers below the
        // record count set in main.
        const std::string& text = FRecords[static_cast<size_t>(FActive)];
        SendMessage(FPaint->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // WParam carries the device context of this paint on to the hidden editor. One editor
        // serves all records, so each copy erases its background before drawing its text.
        SendMessage(FPaint->Handle(), WM_ERASEBKGND, Message.WParam, 0);
        SendMessage(FPaint->Handle(), WM_PAINT, Message.WParam, 0);
    }

private:
    std::vector<std::string>& FRecords;
    int& FActive;
    std::unique_ptr<TPaintControl> FPaint;
};

}  // namespace

int main(int argc, char** argv) {
    const char* grab = argc == 3 && std::strcmp(argv[1], "--grab") == 0 ? argv[2] : nullptr;
    // Qt picks its platform while QApplication is constructed, so this has to come first; a
    // platform already chosen in the environment is kept.
    if (grab != nullptr && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Application->Initialize();

    // Declared before the form and so destroyed after it, because the memo refers to this list.
    std::vector<std::string> records = {"Alpha\r\nthe first record", "Beta\r\nthe second record",
                                        "Gamma\r\nthe third record", "Delta\r\nthe fourth record"};
    TForm form(nullptr);
    form.SetName("DemoForm");
    form.SetCaption("Brevix controls");
    form.SetBounds(0, 0, 420, 340);

    auto* notes = new TMemo(&form);
    notes->SetParent(&form);
    notes->SetBounds(8, 8, 404, 80);
    notes->SetScrollBars(ssVertical);
    notes->SetText(
        "Type here. Tab moves to the grid; the arrow keys move between its records.\r\n"
        "Escape in the grid's memo shows a message box.");

    auto* grid = new TControlGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(8, 96, 404, 0);
    grid->SetPanelHeight(76);
    grid->SetRowCount(3);
    int active = 0;
    auto* memo = new RecordMemo(&form, records, active);
    memo->SetParent(grid->Panel());
    memo->SetBounds(6, 6, 300, 62);
    // OnChange is not assigned yet, so this first text is not written back to the records.
    memo->SetText(records[0]);
    memo->OnKeyPress = [](TObject*, TKeyChar& Key) {
        if (Key == 27) ShowMessage("Escape pressed in the grid's memo");
    };
    bool moving = false;
    // Typing goes straight into the current record. The flag keeps text loaded during a move from
    // being taken for typing.
    memo->OnChange = [&](TObject*) {
        if (!moving) records[static_cast<size_t>(grid->CurrentRecord())] = memo->Text();
    };
    // Selecting a record for painting changes only the index, not the grid's current record or the
    // live text.
    grid->OnSetActiveRecord = [&](TObject*, int record) { active = record; };
    grid->OnChangeRecord = [&](TObject*, int record) {
        // On a move from record 0 to 2, the grid and the index both become 2 before "Gamma" is
        // loaded, so later typing lands in records[2].
        grid->SetCurrentRecord(record);
        active = record;
        moving = true;
        memo->SetText(records[static_cast<size_t>(record)]);
        moving = false;
    };
    grid->SetRecordCount(static_cast<int>(records.size()));

    if (grab != nullptr) {
        // No main loop runs in this mode, so pending events are handled once by hand before the
        // picture is taken. A failed save gives exit status 1.
        form.ShowForm();
        QApplication::processEvents();
        return form.Handle()->grab().save(grab) ? 0 : 1;
    }
    Application->SetMainForm(&form);
    Application->Run();
    return 0;
}
