// A data-aware multi-line editor for one memo column whose values are stored compressed:
// the user edits plain text while the column holds what TBrevix::Compress writes.
#pragma once

#include <memory>
#include <string>

#include "core/Types.h"
#include "db/Export.h"
#include "db/FieldSubstitution.h"
#include "vcldb/DataSource.h"
#include "vclui/Memo.h"

namespace vcl {
class TPaintControl;
}

namespace brevix {

class BREVIXDB_API TCDBMemo : public vcl::TCustomMemo {
public:
    VCL_CLASS_INFO
    explicit TCDBMemo(vcl::TComponent* AOwner);
    ~TCDBMemo() override;

    // The data link's field (while the dataset is open), and its text loaded into the
    // editor if it is not there yet.
    vcl::TField* Field() const { return FDataLink.Field(); }
    void LoadMemo();

    // Load the text whenever the record changes; off, a blob column shows its label in
    // parentheses until Enter, a double click or switching this on again.
    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool Value);
    TBrevix* CompressSource() const { return FSubstitution.CompressSource(); }
    void SetCompressSource(TBrevix* Value) { FSubstitution.SetCompressSource(Value); }
    TCodingMethod CompressionMethod() const { return FSubstitution.CompressionMethod(); }
    void SetCompressionMethod(TCodingMethod Value) { FSubstitution.SetCompressionMethod(Value); }
    const std::string& DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const std::string& Value) { FSubstitution.SetDataField(Value); }
    vcl::TDataSource* DataSource() const { return FDataLink.DataSource(); }
    void SetDataSource(vcl::TDataSource* Value) { FSubstitution.SetDataSource(Value); }
    // Whether the user may edit the column (the editor's own state follows the dataset).
    bool ReadOnly() const { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool Value) { FDataLink.SetReadOnly(Value); }
    // The compressed field found or created for DataField; nullptr when none.
    TCBlobField* CompressedField() const { return FSubstitution.CompressedField(); }

    // A new window, size or font: the hidden editor that paints copies is made again.
    void WndProc(vcl::TMessage& Message) override;

protected:
    void Loaded() override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
    void WMCut(vcl::TMessage& Message) override;
    void WMPaste(vcl::TMessage& Message) override;
    void CMEnter(vcl::TMessage& Message) override;
    void CMExit(vcl::TMessage& Message) override;
    void WMLButtonDblClk(vcl::TMessage& Message) override;
    void WMPaint(vcl::TMessage& Message) override;
    void CMGetDataLink(vcl::TMessage& Message) override;
    void Change() override;
    void KeyDown(vcl::TKeyCode& Key, vcl::TShiftState Shift) override;
    void KeyPress(vcl::TKeyChar& Key) override;

    // The data link's handlers.
    void DataChange(vcl::TObject* Sender);
    void EditingChange(vcl::TObject* Sender);
    void UpdateData(vcl::TObject* Sender);
    void SetFocused(bool Value);

private:
    // CompressedField when there is one, else the link's field.
    vcl::TField* TheField() const;
    // Puts a text into the editor that the user did not type.
    void ShowText(const std::string& Text);
    void SetEditorReadOnly(bool Value) { vcl::TCustomMemo::SetReadOnly(Value); }

    vcl::TFieldDataLink FDataLink;
    TFieldSubstitution FSubstitution;
    std::unique_ptr<vcl::TPaintControl> FPaintControl;
    bool FAutoDisplay = true;
    bool FFocused = false;
    bool FMemoLoaded = false;
    bool FShowingText = false;
    // The record's value could not be read: the reason is shown, and no edit is taken
    // until the record changes.
    bool FUnreadable = false;
};

}  // namespace brevix
