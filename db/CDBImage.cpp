#include "db/CDBImage.h"

#include <algorithm>
#include <cstdint>

#include "core/Brevix.h"
#include "db/CBlobField.h"
#include "vcldb/DataSource.h"
#include "vcldb/Field.h"
#include "vclui/Bitmap.h"
#include "vclui/Canvas.h"
#include "vclui/Clipboard.h"
#include "vclui/GraphicBitmaps.h"
#include "vclui/Forms.h"
#include "vclui/Picture.h"

namespace brevix {

using namespace vcl;

TCDBImage::TCDBImage(TComponent* AOwner)
    : TCustomControl(AOwner),
      FDataLink(std::make_unique<TFieldDataLink>()),
      FSubstitution(*this, *FDataLink, GraphicFieldKind),
      FPicture(std::make_unique<TPicture>()) {
    TControlStyle style = ControlStyle() | csOpaque | csReplicatable;
    if (!NewStyleControls()) style |= csFramed;
    SetControlStyle(style);
    SetWidth(105);
    SetHeight(105);
    SetTabStop(true);
    SetParentColor(false);
    FPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
    FDataLink->SetControl(this);
    FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
    FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
}

TCDBImage::~TCDBImage() {
    // No message may reach the control once its parts start to go (a focus change as the
    // window is destroyed would otherwise ask the link to write the picture).
    if (Screen != nullptr) Screen->ControlDestroyed(this);
    FPicture->OnChange = nullptr;
    FDataLink->OnDataChange = nullptr;
    FDataLink->OnUpdateData = nullptr;
    FSubstitution.Release();
    DestroyHandle();
    FDataLink->SetControl(nullptr);
}

// ---- properties ----

void TCDBImage::SetAutoDisplay(bool Value) {
    if (Value == FAutoDisplay) return;
    FAutoDisplay = Value;
    if (Value) LoadPicture();
}

void TCDBImage::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle) return;
    FBorderStyle = Value;
    RecreateWnd();
}

void TCDBImage::SetCenter(bool Value) {
    if (Value == FCenter) return;
    FCenter = Value;
    Invalidate();
}

void TCDBImage::SetStretch(bool Value) {
    if (Value == FStretch) return;
    FStretch = Value;
    Invalidate();
}

void TCDBImage::SetProportional(bool Value) {
    if (Value == FProportional) return;
    FProportional = Value;
    Invalidate();
}

bool TCDBImage::ReadOnly() const { return FDataLink->ReadOnly(); }
void TCDBImage::SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }

const std::string& TCDBImage::DataField() const { return FDataLink->FieldName(); }
TDataSource* TCDBImage::DataSource() const { return FDataLink->DataSource(); }

TField* TCDBImage::Field() const { return FDataLink->Field(); }

TField* TCDBImage::TheField() const {
    TField* compressed = CompressedField();
    return compressed != nullptr ? compressed : FDataLink->Field();
}

void TCDBImage::SetPicture(const TPicture& Value) { FPicture->Assign(Value); }

HPALETTE TCDBImage::GetPalette() {
    if (FPicture == nullptr) return nullptr;
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(FPicture->Graphic())) return bitmap->Palette();
    return nullptr;
}

// ---- the picture and the field ----

void TCDBImage::LoadPicture() {
    if (FPictureLoaded) return;
    // The field fills a bitmap of its own, which the picture then takes in one change, so
    // a load is one change of the picture (and never counts as an edit).
    TBitmap loaded;
    TField* field = FDataLink->Field();
    // While the link has no field (the dataset closed or closing) there is no record to
    // read: the compressed field, which outlives the dataset's activity, is not asked.
    if (field == nullptr) {
        FPicture->SetGraphic(nullptr);
        return;
    }
    TField* source = CompressedField();
    if (source == nullptr && field->IsBlob()) source = field;
    if (source == nullptr) return;
    try {
        loaded.Assign(*source);
    } catch (const Exception& e) {
        // A value that cannot be read (damaged, locked, too large, not a bitmap) is shown
        // by its reason; the field's handler says whether the caller hears of it too.
        FLoadError = e.Message();
        Invalidate();
        if (ExpandErrorRaises(source, e)) throw;
        return;
    }
    FLoadError.clear();
    FPicture->SetGraphic(&loaded);
}

void TCDBImage::DataChange(TObject*) {
    FPicture->SetGraphic(nullptr);
    FLoadError.clear();
    FPictureLoaded = false;
    if (FAutoDisplay) LoadPicture();
}

void TCDBImage::UpdateData(TObject*) {
    TField* field = TheField();
    if (field == nullptr) return;
    const TGraphic* graphic = FPicture->Graphic();
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(graphic)) {
        field->Assign(*bitmap);
    } else if (graphic != nullptr && !graphic->Empty()) {
        // The column holds bitmaps: an icon or any other picture is stored as one (with
        // its transparency), never dropped.
        TBitmap converted;
        GraphicToBitmap(*graphic, converted);
        field->Assign(converted);
    } else {
        field->Clear();
    }
}

void TCDBImage::PictureChanged(TObject*) {
    if (!FLoadError.empty()) {
        // No picture stands for a value that could not be read.
        Invalidate();
        return;
    }
    if (FPictureLoaded) FDataLink->Modified();
    FPictureLoaded = true;
    Invalidate();
}

// ---- clipboard ----

void TCDBImage::CopyToClipboard() {
    if (FPicture->Graphic() != nullptr) Clipboard()->Assign(*FPicture);
}

void TCDBImage::CutToClipboard() {
    if (!FLoadError.empty() || FPicture->Graphic() == nullptr || !FDataLink->Edit()) return;
    CopyToClipboard();
    FPicture->SetGraphic(nullptr);
}

void TCDBImage::PasteFromClipboard() {
    if (!FLoadError.empty() || !Clipboard()->HasFormat(CF_BITMAP) || !FDataLink->Edit()) return;
    FPicture->Bitmap()->Assign(*Clipboard());
}

// ---- component ----

// Properties read from a form file may have come in any order: the field is found or
// made once all are in place. The picture waits for the first record change.
void TCDBImage::Loaded() {
    TCustomControl::Loaded();
    FSubstitution.CheckCompressedField();
}

void TCDBImage::Notification(TComponent* AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    FSubstitution.Notification(AComponent, Operation);
}

void TCDBImage::CreateParams(TCreateParams& Params) {
    TCustomControl::CreateParams(Params);
    Params.WinClassName = "TCDBImage";
    if (FBorderStyle == bsSingle) {
        if (NewStyleControls() && Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
        else Params.Style |= WS_BORDER;
    }
    // Painting depends on the whole client area, not on what a resize uncovered; the
    // size-change handler repaints.
    Params.WindowClassStyle &= ~(CS_HREDRAW | CS_VREDRAW);
}

// ---- painting ----

void TCDBImage::Paint() {
    TCanvas& canvas = *Canvas();
    canvas.Brush()->SetStyle(bsSolid);
    canvas.Brush()->SetColor(Color());
    const bool copy = (ControlState() & csPaintCopy) != 0;
    if (FPictureLoaded || copy) {
        PaintPicture(canvas);
    } else {
        const TField* field = FDataLink->Field();
        PaintPlaceholder(canvas, !FLoadError.empty() ? FLoadError : field != nullptr ? field->DisplayLabel() : Name());
    }
    const TCustomForm* form = GetParentForm(this);
    if (form != nullptr && form->ActiveControl() == this && !HasState(csDesigning) && !copy) {
        canvas.Brush()->SetColor(clWindowFrame);
        canvas.FrameRect(ClientRect());
    }
}

void TCDBImage::PaintPicture(TCanvas& canvas) {
    TPicture picture;
    // The palette selected before ours; put back in the background whatever happens.
    struct PaletteGuard {
        TCanvas& canvas;
        HPALETTE previous;
        bool selected = false;
        ~PaletteGuard() {
            if (selected) canvas.SelectPalette(previous, true);
        }
    } guard{canvas, nullptr};

    TField* field = FDataLink->Field();
    if ((ControlState() & csPaintCopy) != 0 && field != nullptr && field->IsBlob()) {
        try {
            picture.Assign(*field);
        } catch (const Exception& e) {
            // The copy of a record whose picture cannot be read names the reason, as the
            // memo's copy does: an error raised while a grid paints would come back with
            // every paint and leave the rows after it blank.
            PaintPlaceholder(canvas, e.Message());
            return;
        }
        if (auto* bitmap = dynamic_cast<TBitmap*>(picture.Graphic())) bitmap->SetIgnorePalette(FQuickDraw);
    } else {
        picture.Assign(*FPicture);
        if (Focused() && picture.Graphic() != nullptr) {
            if (HPALETTE palette = picture.Graphic()->Palette()) {
                guard.previous = canvas.SelectPalette(palette, false);
                guard.selected = true;
                canvas.RealizePalette();
            }
        }
    }

    const TRect client = ClientRect();
    const TGraphic* graphic = picture.Graphic();
    // Transparent pixels show the control's colour: a bitmap with alpha is drawn
    // flattened over it, any other graphic over a fill of it.
    TBitmap flat;
    const auto* bitmap = dynamic_cast<const TBitmap*>(graphic);
    if (bitmap != nullptr && HasAlpha(*bitmap)) {
        FlattenBitmap(*bitmap, Color(), flat);
        graphic = &flat;
    }
    const bool underfill = graphic != nullptr && bitmap == nullptr && !graphic->Empty();
    if (FStretch && !FProportional) {
        if (graphic == nullptr || graphic->Empty() || underfill) canvas.FillRect(client);
        if (graphic != nullptr && !graphic->Empty()) canvas.StretchDraw(client, graphic);
        return;
    }
    const TRect r = PictureRect(picture.Width(), picture.Height());
    if (underfill) canvas.FillRect(r);
    canvas.StretchDraw(r, graphic);
    // Fill only around the picture.
    canvas.ExcludeClipRect(r.Left, r.Top, r.Right, r.Bottom);
    canvas.FillRect(client);
    canvas.SelectClipRgn(nullptr);
}

TRect TCDBImage::PictureRect(int PictureWidth, int PictureHeight) const {
    const TRect client = ClientRect();
    int width = PictureWidth, height = PictureHeight;
    const bool larger = width > client.Width() || height > client.Height();
    if (FProportional && width > 0 && height > 0 && (larger || FStretch)) {
        // The side that fills the client area first decides the scale.
        if (int64_t{client.Width()} * height <= int64_t{client.Height()} * width) {
            height = static_cast<int>(int64_t{height} * client.Width() / width);
            width = client.Width();
        } else {
            width = static_cast<int>(int64_t{width} * client.Height() / height);
            height = client.Height();
        }
        width = std::max(1, width);
        height = std::max(1, height);
    }
    if (!FCenter) return Rect(0, 0, width, height);
    // Division toward zero: a picture larger than the control gets negative offsets and
    // is clipped evenly on both sides.
    const int dx = (client.Width() - width) / 2;
    const int dy = (client.Height() - height) / 2;
    return Rect(dx, dy, dx + width, dy + height);
}

void TCDBImage::PaintPlaceholder(TCanvas& canvas, const std::string& Text) {
    canvas.SetFont(*Font());
    const std::string text = "(" + Text + ")";
    const TSize extent = canvas.TextExtent(text);
    const TRect r = ClientRect();
    canvas.TextRect(r, (r.Right - extent.cx) / 2, (r.Bottom - extent.cy) / 2, text);
}

// ---- messages ----

void TCDBImage::CMEnter(TMessage& Message) {
    Invalidate();
    TCustomControl::CMEnter(Message);
}

void TCDBImage::CMExit(TMessage& Message) {
    try {
        FDataLink->UpdateRecord();
    } catch (...) {
        SetFocus();
        throw;
    }
    Invalidate();
    TCustomControl::CMExit(Message);
}

void TCDBImage::CMGetDataLink(TMessage& Message) { Message.Result = reinterpret_cast<LRESULT>(FDataLink.get()); }

void TCDBImage::WMLButtonDown(TMessage& Message) {
    if (TabStop() && CanFocus()) SetFocus();
    TCustomControl::WMLButtonDown(Message);
}

void TCDBImage::WMLButtonDblClk(TMessage& Message) {
    LoadPicture();
    TCustomControl::WMLButtonDblClk(Message);
}

void TCDBImage::WMCut(TMessage&) { CutToClipboard(); }
void TCDBImage::WMCopy(TMessage&) { CopyToClipboard(); }
void TCDBImage::WMPaste(TMessage&) { PasteFromClipboard(); }

void TCDBImage::WMSize(TMessage& Message) {
    TCustomControl::WMSize(Message);
    Invalidate();
}

void TCDBImage::CMTextChanged(TMessage& Message) {
    TCustomControl::CMTextChanged(Message);
    if (!FPictureLoaded) Invalidate();
}

void TCDBImage::KeyDown(TKeyCode& Key, TShiftState Shift) {
    TCustomControl::KeyDown(Key, Shift);
    // Shift first: Ctrl+Shift+Insert pastes.
    if (Key == VK_INSERT) {
        if (InShift(Shift, ssShift)) PasteFromClipboard();
        else if (InShift(Shift, ssCtrl)) CopyToClipboard();
    } else if (Key == VK_DELETE && InShift(Shift, ssShift)) {
        CutToClipboard();
    }
}

void TCDBImage::KeyPress(TKeyChar& Key) {
    TCustomControl::KeyPress(Key);
    switch (Key) {
        case 3: CopyToClipboard(); break;
        case 22: PasteFromClipboard(); break;
        case 24: CutToClipboard(); break;
        case 13: LoadPicture(); break;
        case 27: FDataLink->Reset(); break;
        default: break;
    }
}

}  // namespace brevix
