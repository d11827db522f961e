#include "db/CDBMemo.h"

#include <exception>
#include <string>

#include "db/CBlobField.h"
#include "vcl/CodePages.h"
#include "vcldb/BlobField.h"
#include "vclui/Dialogs.h"
#include "vclui/PaintControl.h"
#include "vclui/WindowCalls.h"

namespace brevix {

using namespace vcl;

namespace {

// A character the user types into the text, in any script (not a control code).
bool IsTypedCharacter(TKeyChar Key) {
    return Key >= 32 && Key != 127 && !(Key >= 0x80 && Key < 0xA0) && Key <= 0x10FFFF;
}

// Fields judge characters by their bytes: a character outside ASCII by the first byte
// of its UTF-8 form, which no ASCII-only field (a number) accepts.
bool FieldAccepts(const TField& Field, TKeyChar Key) {
    if (Key < 0x80) return Field.IsValidChar(static_cast<char>(Key));
    std::string utf8;
    AppendUtf8(utf8, static_cast<uint32_t>(Key));
    return Field.IsValidChar(utf8[0]);
}

// "(Notes)": a label or message shown in place of the text.
std::string Parenthesized(const std::string& S) {
    std::string out;
    out.reserve(S.size() + 2);
    out += '(';
    out += S;
    out += ')';
    return out;
}

}  // namespace

TCDBMemo::TCDBMemo(TComponent* AOwner)
    : TCustomMemo(AOwner),
      FSubstitution(*this, FDataLink, MemoFieldKind),
      FPaintControl(std::make_unique<TPaintControl>(this, "EDIT")) {
    SetEditorReadOnly(true);
    SetControlStyle(ControlStyle() | csReplicatable);
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink.OnEditingChange = [this](TObject* Sender) { EditingChange(Sender); };
    FDataLink.OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
}

TCDBMemo::~TCDBMemo() {
    // Releasing the field may tell the link of a changed layout: nothing is shown any more.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnEditingChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    FSubstitution.Release();
    FPaintControl.reset();
    FDataLink.SetDataSource(nullptr);
    FDataLink.SetControl(nullptr);
}

TField* TCDBMemo::TheField() const {
    if (TCBlobField* field = CompressedField()) return field;
    return FDataLink.Field();
}

void TCDBMemo::ShowText(const std::string& Text) {
    const bool outer = FShowingText;
    FShowingText = true;
    struct Reset {
        bool& flag;
        bool value;
        ~Reset() { flag = value; }
    } reset{FShowingText, outer};
    // In the editor's own line breaks: the text compares equal to what the editor holds,
    // so showing a value again (as entering edit state does) keeps the caret where it is.
    SetText(AdjustLineBreaks(Text));
}

void TCDBMemo::LoadMemo() {
    TField* linked = FDataLink.Field();
    if (FMemoLoaded || linked == nullptr || !linked->IsBlob()) return;
    std::exception_ptr failure;
    try {
        ShowText(TheField()->AsString());
        FMemoLoaded = true;
    } catch (const EInvalidOperation& e) {
        // Too large for the editor: say so, and stay read-only so that the message can
        // never be stored in place of the text.
        ShowText(Parenthesized(e.Message()));
    } catch (const Exception& e) {
        // A value that cannot be read (damaged, locked, too large to expand) is shown by
        // its reason in the same way; the field's handler says whether the caller hears
        // of it too, after the editor is consistent.
        ShowText(Parenthesized(e.Message()));
        FUnreadable = true;
        if (ExpandErrorRaises(TheField(), e)) failure = std::current_exception();
    }
    EditingChange(this);
    if (failure) std::rethrow_exception(failure);
}

void TCDBMemo::DataChange(TObject*) {
    FUnreadable = false;
    TField* linked = FDataLink.Field();
    if (linked == nullptr) {
        ShowText(HasState(csDesigning) ? Name() : std::string());
        FMemoLoaded = false;
    } else if (linked->IsBlob()) {
        if (FAutoDisplay || (FDataLink.Editing() && FMemoLoaded)) {
            FMemoLoaded = false;
            LoadMemo();
        } else {
            ShowText(Parenthesized(linked->DisplayLabel()));
            FMemoLoaded = false;
        }
    } else {
        ShowText(FFocused && FDataLink.CanModify() ? linked->EditText() : linked->DisplayText());
        FMemoLoaded = true;
    }
    if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

void TCDBMemo::EditingChange(TObject*) { SetEditorReadOnly(!(FDataLink.Editing() && FMemoLoaded)); }

void TCDBMemo::UpdateData(TObject*) {
    // For a compressed field the whole text is compressed once, here.
    if (TField* field = TheField()) field->SetAsString(Text());
}

void TCDBMemo::Change() {
    if (!FShowingText && !FUnreadable) {
        if (FMemoLoaded) FDataLink.Modified();
        FMemoLoaded = true;
    }
    TCustomMemo::Change();
}

void TCDBMemo::KeyDown(TKeyCode& Key, TShiftState Shift) {
    TCustomMemo::KeyDown(Key, Shift);
    if (FMemoLoaded && (Key == VK_DELETE || (Key == VK_INSERT && InShift(Shift, ssShift)))) FDataLink.Edit();
}

void TCDBMemo::KeyPress(TKeyChar& Key) {
    TCustomMemo::KeyPress(Key);
    if (!FMemoLoaded) {
        if (Key == 13) LoadMemo();
        Key = 0;
        return;
    }
    TField* linked = FDataLink.Field();
    if (IsTypedCharacter(Key) && linked != nullptr && !FieldAccepts(*linked, Key)) {
        MessageBeep(0);
        Key = 0;
    }
    switch (Key) {
        case 8:   // Backspace
        case 9:   // Tab
        case 10:  // Ctrl+Enter
        case 13:  // Enter
        case 22:  // Ctrl+V
        case 24:  // Ctrl+X
            FDataLink.Edit();
            break;
        case 27:  // Escape: the field's value again, unsaved typing dropped
            FDataLink.Reset();
            break;
        default:
            if (IsTypedCharacter(Key)) FDataLink.Edit();
            break;
    }
}

void TCDBMemo::WMLButtonDblClk(TMessage& Message) {
    if (!FMemoLoaded) LoadMemo();
    else TCustomMemo::WMLButtonDblClk(Message);
}

void TCDBMemo::WMCut(TMessage& Message) {
    if (FUnreadable) return;
    FDataLink.Edit();
    TCustomMemo::WMCut(Message);
}

void TCDBMemo::WMPaste(TMessage& Message) {
    if (FUnreadable) return;
    FDataLink.Edit();
    TCustomMemo::WMPaste(Message);
}

void TCDBMemo::SetAutoDisplay(bool Value) {
    if (Value == FAutoDisplay) return;
    FAutoDisplay = Value;
    if (Value) LoadMemo();
}

void TCDBMemo::SetFocused(bool Value) {
    if (Value == FFocused) return;
    FFocused = Value;
    // A plain value switches between its edit and display form.
    TField* linked = FDataLink.Field();
    if (linked == nullptr || !linked->IsBlob()) FDataLink.Reset();
}

void TCDBMemo::CMEnter(TMessage& Message) {
    SetFocused(true);
    TCustomMemo::CMEnter(Message);
    // An input method composes text only in a writable editor.
    if (SysLocale().FarEast && FDataLink.CanModify() && !FUnreadable) SetEditorReadOnly(false);
}

void TCDBMemo::CMExit(TMessage& Message) {
    // A blob's text reaches the field only when the record is posted.
    if (dynamic_cast<TBlobField*>(FDataLink.Field()) == nullptr) {
        try {
            FDataLink.UpdateRecord();
        } catch (...) {
            SetFocus();
            throw;
        }
    }
    SetFocused(false);
    TCustomMemo::CMExit(Message);
}

void TCDBMemo::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(&FDataLink); }

void TCDBMemo::WndProc(TMessage& Message) {
    if (Message.Msg == WM_CREATE || Message.Msg == WM_WINDOWPOSCHANGED || Message.Msg == CM_FONTCHANGED)
        FPaintControl->DestroyHandle();
    TCustomMemo::WndProc(Message);
}

void TCDBMemo::WMPaint(TMessage& Message) {
    if (!(ControlState() & csPaintCopy)) {
        TCustomMemo::WMPaint(Message);
        return;
    }
    std::string text;
    if (TField* linked = FDataLink.Field()) {
        if (!linked->IsBlob()) {
            text = linked->DisplayText();
        } else if (!FAutoDisplay) {
            text = Parenthesized(linked->DisplayLabel());
        } else {
            // A value that cannot be expanded is named in the copy, as a text too large
            // for the editor is: an error raised while a grid paints would come back
            // with every paint.
            try {
                text = AdjustLineBreaks(TheField()->AsString());
            } catch (const Exception& e) {
                text = Parenthesized(e.Message());
            }
        }
    }
    HWND paint = FPaintControl->Handle();
    SendMessageA(paint, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageA(paint, WM_ERASEBKGND, Message.WParam, 0);
    SendMessageA(paint, WM_PAINT, Message.WParam, 0);
}

void TCDBMemo::Loaded() {
    TCustomMemo::Loaded();
    FSubstitution.CheckCompressedField();
    if (HasState(csDesigning)) DataChange(this);
}

void TCDBMemo::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomMemo::Notification(AComponent, Operation);
    FSubstitution.Notification(AComponent, Operation);
}

}  // namespace brevix
