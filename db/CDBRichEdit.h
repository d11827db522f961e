// The data-aware rich-text editor for a memo column stored compressed: the column holds
// the document as the editor's lines save it (rich text, or plain text with PlainText),
// compressed by CompressSource, while the user edits the formatted document.
#pragma once

#include <string>

#include "core/Types.h"
#include "db/Export.h"
#include "db/FieldSubstitution.h"
#include "vcldb/DataSource.h"
#include "vclui/RichEdit.h"

namespace vcl {
class TField;
}  // namespace vcl

namespace brevix {

class BREVIXDB_API TCDBRichEdit : public vcl::TCustomRichEdit {
public:
    VCL_CLASS_INFO
    explicit TCDBRichEdit(vcl::TComponent* AOwner);
    ~TCDBRichEdit() override;

    // Load the document whenever the record changes; when off, the column shows its label
    // in parentheses until the user presses Enter or double-clicks.
    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool Value);
    TBrevix* CompressSource() const { return FSubstitution.CompressSource(); }
    void SetCompressSource(TBrevix* Value) { FSubstitution.SetCompressSource(Value); }
    TCodingMethod CompressionMethod() const { return FSubstitution.CompressionMethod(); }
    void SetCompressionMethod(TCodingMethod Value) { FSubstitution.SetCompressionMethod(Value); }
    std::string DataField() const;
    void SetDataField(const std::string& Value);
    vcl::TDataSource* DataSource() const;
    void SetDataSource(vcl::TDataSource* Value);
    // Whether the user may change the column through this control (the link's switch;
    // the editor's own read-only state follows the dataset's edit state).
    bool ReadOnly() const;
    void SetReadOnly(bool Value);

    // The column's field as the data link sees it, or null.
    vcl::TField* Field() const;
    // The compressed field put in place for the column, or null.
    TCBlobField* CompressedField() const { return FSubstitution.CompressedField(); }
    // Loads the column's document into the editor unless it is there already.
    void LoadMemo();

protected:
    void Loaded() override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;

    void Change() override;
    void KeyDown(vcl::TKeyCode& Key, vcl::TShiftState Shift) override;
    void KeyPress(vcl::TKeyChar& Key) override;
    void WMCut(vcl::TMessage& Message) override;
    void WMPaste(vcl::TMessage& Message) override;
    void WMLButtonDblClk(vcl::TMessage& Message) override;
    void CMEnter(vcl::TMessage& Message) override;
    void CMExit(vcl::TMessage& Message) override;
    void CMGetDataLink(vcl::TMessage& Message) override;

private:
    // Puts the record into edit state, remembering the value it had, so that the change
    // report of entering edit state does not reload the document the user is editing.
    void BeginEditing();
    void DataChange(vcl::TObject* Sender);
    void EditingChange(vcl::TObject* Sender);
    void UpdateData(vcl::TObject* Sender);
    void SetFocused(bool Value);
    // The compressed field when there is one, else the link's field.
    vcl::TField* TheField() const;

    vcl::TFieldDataLink FDataLink;     // declared before the substitution, which uses it
    TFieldSubstitution FSubstitution;  // the column's compressed field, found or created
    bool FAutoDisplay = true;
    bool FFocused = false;
    bool FMemoLoaded = false;
    // The record's value could not be read: the reason is shown, and no edit is taken
    // until the record changes.
    bool FUnreadable = false;
    std::string FSavedText;
};

}  // namespace brevix
