// TCDBImage: a data-aware picture control whose column holds the bitmap compressed.
//
// The control shows the bitmap of one picture column through a field data link, centred,
// stretched or at its own size, and writes its picture back into the field when the dataset
// collects edits. While no picture is loaded it shows the column's label in parentheses.
// Cut, copy and paste move bitmaps through the clipboard; cut and paste first put the record
// into edit state and do nothing when it cannot be edited.
#pragma once

#include <memory>
#include <string>

#include "core/Types.h"
#include "db/Export.h"
#include "db/FieldSubstitution.h"
#include "vclui/Controls.h"

namespace vcl {
class TDataSource;
class TField;
class TFieldDataLink;
class TPicture;
}  // namespace vcl

namespace brevix {

class TBrevix;
class TCBlobField;

class BREVIXDB_API TCDBImage : public vcl::TCustomControl {
public:
    VCL_CLASS_INFO
    explicit TCDBImage(vcl::TComponent* AOwner);
    ~TCDBImage() override;

    // Load the picture on every record change; when off, Enter or a double-click loads it.
    bool AutoDisplay() const { return FAutoDisplay; }
    void SetAutoDisplay(bool Value);
    vcl::TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(vcl::TBorderStyle Value);
    // Centre a picture that is not stretched (a larger one is clipped evenly on both sides).
    bool Center() const { return FCenter; }
    void SetCenter(bool Value);
    // Scale the picture to the client area.
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    // Keep the picture's proportions: one larger than the client area is shrunk to fit
    // it, and with Stretch one smaller is enlarged to fit it.
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    // Copies painted for other records skip palette handling.
    bool QuickDraw() const { return FQuickDraw; }
    void SetQuickDraw(bool Value) { FQuickDraw = Value; }
    // The data link's read-only switch.
    bool ReadOnly() const;
    void SetReadOnly(bool Value);

    // The component that compresses the column, handed on to the compressed field.
    TBrevix* CompressSource() const { return FSubstitution.CompressSource(); }
    void SetCompressSource(TBrevix* Value) { FSubstitution.SetCompressSource(Value); }
    TCodingMethod CompressionMethod() const { return FSubstitution.CompressionMethod(); }
    void SetCompressionMethod(TCodingMethod Value) { FSubstitution.SetCompressionMethod(Value); }
    // The compressed picture field that stands for the column, or nullptr.
    TCBlobField* CompressedField() const { return FSubstitution.CompressedField(); }

    // Setting either finds or creates the compressed field for the column.
    const std::string& DataField() const;
    void SetDataField(const std::string& Value) { FSubstitution.SetDataField(Value); }
    vcl::TDataSource* DataSource() const;
    void SetDataSource(vcl::TDataSource* Value) { FSubstitution.SetDataSource(Value); }
    // The data link's field (nullptr while the dataset is closed or unbound).
    vcl::TField* Field() const;
    vcl::TFieldDataLink* DataLink() const { return FDataLink.get(); }

    vcl::TPicture* Picture() const { return FPicture.get(); }
    // Copies Value's graphic into the control's picture.
    void SetPicture(const vcl::TPicture& Value);
    // The picture holds the field's value (or an edit of it).
    bool PictureLoaded() const { return FPictureLoaded; }

    void LoadPicture();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();

    // The picture's palette while it holds a bitmap.
    vcl::HPALETTE GetPalette() override;

protected:
    void Loaded() override;
    void Notification(vcl::TComponent* AComponent, vcl::TOperation Operation) override;
    void CreateParams(vcl::TCreateParams& Params) override;
    void Paint() override;

    void CMEnter(vcl::TMessage& Message) override;
    void CMGetDataLink(vcl::TMessage& Message) override;
    void CMExit(vcl::TMessage& Message) override;
    void WMLButtonDown(vcl::TMessage& Message) override;
    void WMLButtonDblClk(vcl::TMessage& Message) override;
    void WMCut(vcl::TMessage& Message) override;
    void WMCopy(vcl::TMessage& Message) override;
    void WMPaste(vcl::TMessage& Message) override;
    void WMSize(vcl::TMessage& Message) override;
    void CMTextChanged(vcl::TMessage& Message) override;
    void KeyDown(vcl::TKeyCode& Key, vcl::TShiftState Shift) override;
    void KeyPress(vcl::TKeyChar& Key) override;

private:
    void DataChange(vcl::TObject* Sender);
    void UpdateData(vcl::TObject* Sender);
    void PictureChanged(vcl::TObject* Sender);
    // The compressed field when there is one, else the data link's field.
    vcl::TField* TheField() const;
    void PaintPicture(vcl::TCanvas& Canvas);
    // Where a picture of the given size goes in the client area.
    vcl::TRect PictureRect(int PictureWidth, int PictureHeight) const;
    // Text in parentheses, centred: the column's label, or why its value cannot be read.
    void PaintPlaceholder(vcl::TCanvas& Canvas, const std::string& Text);

    std::unique_ptr<vcl::TFieldDataLink> FDataLink;
    TFieldSubstitution FSubstitution;  // uses the data link
    std::unique_ptr<vcl::TPicture> FPicture;
    vcl::TBorderStyle FBorderStyle = vcl::bsSingle;
    bool FAutoDisplay = true;
    bool FStretch = false;
    bool FProportional = false;
    bool FCenter = true;
    bool FPictureLoaded = false;
    bool FQuickDraw = true;
    // Why the record's picture could not be read; empty when it could. While set, the
    // reason is shown and no edit is taken until the record changes.
    std::string FLoadError;
};

}  // namespace brevix
