#include "db/CDBRichEdit.h"

#include <exception>

#include "core/Brevix.h"
#include "vcl/CodePages.h"
#include "db/CBlobField.h"
#include "vcldb/Field.h"
#include "vclui/Dialogs.h"
#include "vclui/WindowCalls.h"

namespace brevix {

namespace {

constexpr vcl::UINT kRedrawFlags = 0x405;  // RDW_INVALIDATE | RDW_ERASE | RDW_FRAME

// Characters that type text: everything printable, so any script and what an input
// method composes count, not only the single-byte ones.
bool TypesText(vcl::TKeyChar Key) { return Key >= 32 && Key != 127 && !(Key >= 0x80 && Key < 0xA0) && Key <= 0x10FFFF; }

// Fields judge characters by their bytes: one outside ASCII by the first byte of its
// UTF-8 form, which no ASCII-only field (a number) accepts.
bool FieldAccepts(const vcl::TField& Field, vcl::TKeyChar Key) {
    if (Key < 0x80) return Field.IsValidChar(static_cast<char>(Key));
    std::string utf8;
    vcl::AppendUtf8(utf8, static_cast<uint32_t>(Key));
    return Field.IsValidChar(utf8[0]);
}

bool IsBlobField(const vcl::TField* Field) { return Field != nullptr && Field->IsBlob(); }

// "(" + Text + ")", built without a temporary (g++ 12 misreads the chained form).
std::string Parenthesized(const std::string& Text) {
    std::string result;
    result.reserve(Text.size() + 2);
    result.push_back('(');
    result.append(Text);
    result.push_back(')');
    return result;
}

}  // namespace

TCDBRichEdit::TCDBRichEdit(vcl::TComponent* AOwner)
    : vcl::TCustomRichEdit(AOwner), FSubstitution(*this, FDataLink, RichEditFieldKind) {
    vcl::TCustomRichEdit::SetReadOnly(true);
    FDataLink.SetControl(this);
    FDataLink.OnDataChange = [this](vcl::TObject* Sender) { DataChange(Sender); };
    FDataLink.OnEditingChange = [this](vcl::TObject* Sender) { EditingChange(Sender); };
    FDataLink.OnUpdateData = [this](vcl::TObject* Sender) { UpdateData(Sender); };
}

TCDBRichEdit::~TCDBRichEdit() {
    // Releasing the field may report a changed layout through the link: nothing is
    // shown any more.
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnEditingChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    FSubstitution.Release();
    FDataLink.SetDataSource(nullptr);
    FDataLink.SetControl(nullptr);
}

vcl::TField* TCDBRichEdit::Field() const { return FDataLink.Field(); }

vcl::TField* TCDBRichEdit::TheField() const {
    if (TCBlobField* field = CompressedField()) return field;
    return FDataLink.Field();
}

std::string TCDBRichEdit::DataField() const { return FDataLink.FieldName(); }

void TCDBRichEdit::SetDataField(const std::string& Value) { FSubstitution.SetDataField(Value); }

vcl::TDataSource* TCDBRichEdit::DataSource() const { return FDataLink.DataSource(); }

void TCDBRichEdit::SetDataSource(vcl::TDataSource* Value) { FSubstitution.SetDataSource(Value); }

bool TCDBRichEdit::ReadOnly() const { return FDataLink.ReadOnly(); }

void TCDBRichEdit::SetReadOnly(bool Value) { FDataLink.SetReadOnly(Value); }

void TCDBRichEdit::Loaded() {
    vcl::TCustomRichEdit::Loaded();
    FSubstitution.CheckCompressedField();
    if (HasState(vcl::csDesigning)) DataChange(this);
}

void TCDBRichEdit::Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) {
    vcl::TCustomRichEdit::Notification(AComponent, Operation);
    FSubstitution.Notification(AComponent, Operation);
}

void TCDBRichEdit::BeginEditing() {
    if (FDataLink.Editing()) return;
    struct ForgetSavedText {
        std::string& Text;
        ~ForgetSavedText() { Text.clear(); }
    } forget{FSavedText};
    vcl::TField* field = FDataLink.Field();
    if (IsBlobField(field)) FSavedText = field->AsString();
    FDataLink.Edit();
}

void TCDBRichEdit::LoadMemo() {
    if (FMemoLoaded || !IsBlobField(FDataLink.Field())) return;
    std::exception_ptr failure;
    try {
        // Plain text is the column's text in the dataset's code page, as the memo keeps it;
        // rich text is 7-bit RTF that names its own code page.
        if (PlainText()) LoadDocument(TheField()->AsString());
        else Lines()->Assign(*TheField());
        FMemoLoaded = true;
    } catch (const vcl::EOutOfResources& e) {
        SetText(Parenthesized(e.Message()));
        FMemoLoaded = false;
    } catch (const vcl::Exception& e) {
        // A value that cannot be read is shown by its reason, read-only; the field's
        // handler says whether the caller hears of it too, once the editor is consistent.
        FUnreadable = true;
        SetText(Parenthesized(e.Message()));
        FMemoLoaded = false;
        if (ExpandErrorRaises(TheField(), e)) failure = std::current_exception();
    }
    EditingChange(this);
    if (failure) std::rethrow_exception(failure);
}

void TCDBRichEdit::DataChange(vcl::TObject*) {
    FUnreadable = false;
    vcl::TField* field = FDataLink.Field();
    if (field == nullptr) {
        SetText(HasState(vcl::csDesigning) ? Name() : std::string());
        FMemoLoaded = false;
    } else if (field->IsBlob()) {
        if (FAutoDisplay || (FDataLink.Editing() && FMemoLoaded)) {
            // Entering edit state reports a change; the value is the one the user sees,
            // so the document, its caret and its selection stay as they are.
            if (!FSavedText.empty() && FSavedText == field->AsString()) return;
            FMemoLoaded = false;
            LoadMemo();
        } else {
            SetText(Parenthesized(field->DisplayLabel()));
            FMemoLoaded = false;
        }
    } else {
        SetText(FFocused && FDataLink.CanModify() ? field->EditText() : field->DisplayText());
        FMemoLoaded = true;
    }
    if (HandleAllocated()) vcl::RedrawWindow(Handle(), nullptr, nullptr, kRedrawFlags);
}

void TCDBRichEdit::EditingChange(vcl::TObject*) {
    vcl::TCustomRichEdit::SetReadOnly(!(FDataLink.Editing() && FMemoLoaded));
}

void TCDBRichEdit::UpdateData(vcl::TObject*) {
    vcl::TField* field = FDataLink.Field();
    if (IsBlobField(field) && PlainText()) TheField()->SetAsString(SaveDocument());
    else if (IsBlobField(field)) TheField()->Assign(*Lines());
    else field->SetAsString(Text());
}

void TCDBRichEdit::SetAutoDisplay(bool Value) {
    if (Value == FAutoDisplay) return;
    FAutoDisplay = Value;
    if (Value) LoadMemo();
}

void TCDBRichEdit::SetFocused(bool Value) {
    if (Value == FFocused) return;
    FFocused = Value;
    if (!IsBlobField(FDataLink.Field())) FDataLink.Reset();
}

void TCDBRichEdit::Change() {
    if (FUnreadable) {
        // The reason shown in place of the value is no edit of it.
        vcl::TCustomRichEdit::Change();
        return;
    }
    if (FMemoLoaded) FDataLink.Modified();
    FMemoLoaded = true;
    vcl::TCustomRichEdit::Change();
}

void TCDBRichEdit::KeyDown(vcl::TKeyCode& Key, vcl::TShiftState Shift) {
    vcl::TCustomRichEdit::KeyDown(Key, Shift);
    if (!FMemoLoaded) return;
    const bool ctrl = vcl::InShift(Shift, vcl::ssCtrl);
    if (Key == vcl::VK_DELETE || Key == vcl::VK_BACK || (Key == vcl::VK_INSERT && vcl::InShift(Shift, vcl::ssShift)) ||
        (ctrl && (Key == 'V' || Key == 'X')))
        BeginEditing();
}

void TCDBRichEdit::KeyPress(vcl::TKeyChar& Key) {
    vcl::TCustomRichEdit::KeyPress(Key);
    if (!FMemoLoaded) {
        if (Key == 13) LoadMemo();
        Key = 0;
        return;
    }
    vcl::TField* field = FDataLink.Field();
    if (TypesText(Key) && field != nullptr && !FieldAccepts(*field, Key)) {
        vcl::MessageBeep(0);
        Key = 0;
    }
    switch (Key) {
        case 8:
        case 9:
        case 10:
        case 13:
        case 22:
        case 24: BeginEditing(); break;
        case 27: FDataLink.Reset(); break;
        default:
            if (TypesText(Key)) BeginEditing();
            break;
    }
}

void TCDBRichEdit::WMCut(vcl::TMessage& Message) {
    if (FUnreadable) return;
    BeginEditing();
    vcl::TCustomRichEdit::WMCut(Message);
}

void TCDBRichEdit::WMPaste(vcl::TMessage& Message) {
    if (FUnreadable) return;
    BeginEditing();
    vcl::TCustomRichEdit::WMPaste(Message);
}

void TCDBRichEdit::WMLButtonDblClk(vcl::TMessage& Message) {
    if (!FMemoLoaded) LoadMemo();
    else vcl::TCustomRichEdit::WMLButtonDblClk(Message);
}

void TCDBRichEdit::CMEnter(vcl::TMessage& Message) {
    SetFocused(true);
    vcl::TCustomRichEdit::CMEnter(Message);
    // An input method composes in the editor before the record is in edit state.
    if (vcl::SysLocale().FarEast && FDataLink.CanModify() && !FUnreadable) vcl::TCustomRichEdit::SetReadOnly(false);
}

void TCDBRichEdit::CMExit(vcl::TMessage& Message) {
    // The document goes into the record as soon as the user leaves the control.
    try {
        FDataLink.UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    SetFocused(false);
    vcl::TCustomRichEdit::CMExit(Message);
}

void TCDBRichEdit::CMGetDataLink(vcl::TMessage& Message) {
    Message.Result = reinterpret_cast<vcl::LRESULT>(&FDataLink);
}

}  // namespace brevix
