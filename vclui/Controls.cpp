// TControl, the base of every control, and finding the control of a window or a form.
#include "vclui/Controls.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>

#include "vclui/Forms.h"

namespace vcl {

// Implements the state a control has with or without a window, and the path its messages take.
// Perform wraps a call in a TMessage and passes it to WndProc, then Dispatch, then a virtual
// handler, and the base handlers end in DefaultHandler. Setters store the new value first and
// then, where the look or state is affected, send a CM_ message so that derived classes can react.
// Colour, font, 3-D look and hints follow the parent while their flags are set, through
// ParentChanged. Anchored placement is always worked out from a remembered base. The two functions
// at the end lead from a control to its form and from a widget to its control.
bool NewStyleControls() { return true; }

// ---------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    // Font hands out a pointer to FFont, so this callback is how the control learns of changes
    // made directly on the font object.
    FFont.OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TControl::~TControl() {
    // Screen is tested because a control may be destroyed while no Screen exists.
    if (Screen != nullptr) Screen->ControlDestroyed(this);
    if (FParent != nullptr) FParent->RemoveControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

// A component that is not a TWinControl, or null, is ignored and the present parent stays.
// ChildContainer lets a composite control direct its children into one of its parts.
void TControl::SetParentComponent(TComponent* AParent) {
    if (auto* parent = dynamic_cast<TWinControl*>(AParent)) SetParent(parent->ChildContainer());
}

// FParent is not assigned here: InsertControl and RemoveControl keep it in step with the parent's
// list. The self-parent check comes before the removal, so a refused call leaves the control where
// it was. ParentChanged reads FParent and so must follow the insertion.
void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent != nullptr) FParent->RemoveControl(this);
    if (AParent != nullptr) {
        AParent->InsertControl(this);
        ParentChanged();
    }
    KeepAnchorBase();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    FLeft = ALeft;
    FTop = ATop;
    // Negative sizes become 0, so a width of -5 is kept as 0.
    FWidth = std::max(0, AWidth);
    FHeight = std::max(0, AHeight);
    // Bounds the parent's layout gives do not move the anchors' reference.
    if (!FAnchoring && (FParent == nullptr || !FParent->FAligning)) KeepAnchorBase();
    // The parent decides where an aligned control goes, so a new size makes it lay out its aligned
    // children again.
    if (FParent != nullptr && FAlign != alNone) FParent->Realign();
}

// Bits outside the four edges are dropped, so 0x1F becomes 0x0F. The base is taken anew, so that
// the new anchors work from the present place and not from one kept for the old anchors.
void TControl::SetAnchors(TAnchors Value) {
    Value &= akLeft | akTop | akRight | akBottom;
    if (Value == FAnchors) return;
    FAnchors = Value;
    KeepAnchorBase();
}

// The bounds and the parent's client size belong together as one snapshot. Without a parent only
// the bounds are refreshed; SetParent calls this again after the insertion.
void TControl::KeepAnchorBase() {
    FAnchorBounds = BoundsRect();
    if (FParent != nullptr) {
        const TRect client = FParent->ClientRect();
        FAnchorParentSize = TSize{client.Width(), client.Height()};
    }
}

// Left and top anchors alone never move a control, and an aligned one is placed by the layout, so
// both cases end here.
void TControl::ApplyAnchors() {
    if (FParent == nullptr || FAlign != alNone || FAnchors == kDefaultAnchors) return;
    const TRect client = FParent->ClientRect();
    // Along one direction: where the control starts and how long it is, for a parent
    // grown (or shrunk) by delta.
    auto place = [](int start, int length, int delta, bool nearSide, bool farSide) {
        // With start 10, length 100 and a parent grown by 50, both sides give 10 and 150, the far
        // side alone 60 and 100, neither side 35 and 100, and the near side alone 10 and 100.
        // Shrinking by 120 with both sides anchored stops at length 0.
        if (nearSide && farSide) return std::pair{start, std::max(0, length + delta)};
        if (farSide) return std::pair{start + delta, length};
        if (!nearSide) return std::pair{start + delta / 2, length};
        return std::pair{start, length};
    };
    const auto [left, width] = place(FAnchorBounds.Left, FAnchorBounds.Width(), client.Width() - FAnchorParentSize.cx,
                                     (FAnchors & akLeft) != 0, (FAnchors & akRight) != 0);
    const auto [top, height] = place(FAnchorBounds.Top, FAnchorBounds.Height(), client.Height() - FAnchorParentSize.cy,
                                     (FAnchors & akTop) != 0, (FAnchors & akBottom) != 0);
    // Keeps SetBounds from taking the result as a new base. A width of 100 squeezed to 0 thus
    // returns to 100 when the parent regains its size, and the rounding of delta / 2 does not add
    // up over many small resizes.
    FAnchoring = true;
    // The destructor clears the flag even when SetBounds, which is virtual, throws.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FAnchoring};
    SetBounds(left, top, width, height);
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) return;
    FAlign = Value;
    // Runs for alNone too, since the other aligned children may take the space this control gives
    // up.
    if (FParent != nullptr) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    if (FParent != nullptr && FAlign != alNone) FParent->Realign();
}

// Climbs to the topmost control, stopping at the first hidden one. The top must be a form: a
// visible control in a parent that belongs to no form is not showing.
bool TControl::Showing() const {
    const TControl* c = this;
    while (c != nullptr) {
        if (!c->FVisible) return false;
        if (c->FParent == nullptr) return dynamic_cast<const TCustomForm*>(c) != nullptr;
        c = c->FParent;
    }
    return false;
}

void TControl::SetEnabled(bool Value) {
    if (Value == FEnabled) return;
    FEnabled = Value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
    // Cleared before the comparison, so choosing the very colour the parent has still stops the
    // control from following it.
    FParentColor = false;
    if (Value == FColor) return;
    FColor = Value;
    Perform(CM_COLORCHANGED, 0, 0);
}

// Switching on takes over the parent's values at once; switching off keeps the present colour.
void TControl::SetParentColor(bool Value) {
    if (Value == FParentColor) return;
    FParentColor = Value;
    if (Value) ParentChanged();
}

void TControl::SetParentFont(bool Value) {
    if (Value == FParentFont) return;
    FParentFont = Value;
    if (Value) ParentChanged();
}

void TControl::SetCtl3D(bool Value) {
    FParentCtl3D = false;
    if (Value == FCtl3D) return;
    FCtl3D = Value;
    Perform(CM_CTL3DCHANGED, 0, 0);
}

void TControl::SetParentCtl3D(bool Value) {
    if (Value == FParentCtl3D) return;
    FParentCtl3D = Value;
    if (Value) ParentChanged();
}

// No message is sent, so derived classes are not told of a change of hints.
void TControl::SetShowHint(bool Value) {
    FParentShowHint = false;
    FShowHint = Value;
}

void TControl::SetParentShowHint(bool Value) {
    if (Value == FParentShowHint) return;
    FParentShowHint = Value;
    if (Value) ParentChanged();
}

void TControl::SetPopupMenu(TComponent* Value) {
    FPopupMenu = Value;
    if (Value != nullptr) Value->FreeNotification(this);
}

void TControl::ParentChanged() {
    if (FParent == nullptr) return;
    if (FParentColor && FColor != FParent->FColor) {
        FColor = FParent->FColor;
        Perform(CM_COLORCHANGED, 0, 0);
    }
    // Assign may report several changes. While FChangingFont is set, FontChanged only notes them,
    // which keeps FParentFont on and leads to a single CM_FONTCHANGED, or none if the font was
    // already the same.
    if (FParentFont) {
        FChangingFont = true;
        FFontChanged = false;
        FFont.Assign(*FParent->Font());
        FChangingFont = false;
        if (FFontChanged) Perform(CM_FONTCHANGED, 0, 0);
    }
    if (FParentCtl3D && FCtl3D != FParent->FCtl3D) {
        FCtl3D = FParent->FCtl3D;
        Perform(CM_CTL3DCHANGED, 0, 0);
    }
    if (FParentShowHint) FShowHint = FParent->FShowHint;
}

void TControl::FontChanged(TObject*) {
    if (FChangingFont) {
        FFontChanged = true;  // taking the parent's font: one notice once it is all taken
        return;
    }
    // A font set on the control itself stops following the parent's.
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

// Asks through messages, so a control whose window holds the text can answer too. The size passed
// includes the terminator: for 5 characters the buffer has 6, DefaultHandler copies 5 and returns
// 5. The clamp keeps an odd result from a handler within the buffer.
std::string TControl::Text() {
    const LRESULT length = Perform(WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return std::string();
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const LRESULT got = Perform(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
    return buffer;
}

// An equal text sends nothing. The base TextRefused throws, so CM_TEXTCHANGED is skipped; an
// override that returns lets the notice go out.
void TControl::SetText(const std::string& Value) {
    if (Value == Text()) return;
    if (Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str())) == 0) TextRefused();
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::TextRefused() { throw EInvalidOperation("The window refused the text"); }

// Runs at once, without a queue. Result starts at 0, so a WM_SETTEXT that no handler answers reads
// as refused in SetText.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
    TMessage message{Msg, WParam, LParam, 0};
    WndProc(message);
    return message.Result;
}

void TControl::WndProc(TMessage& Message) { Dispatch(Message); }

void TControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_LBUTTONDOWN: WMLButtonDown(Message); break;
        case WM_LBUTTONUP: WMLButtonUp(Message); break;
        case WM_LBUTTONDBLCLK: WMLButtonDblClk(Message); break;
        case WM_RBUTTONDOWN: WMRButtonDown(Message); break;
        case WM_RBUTTONUP: WMRButtonUp(Message); break;
        case WM_MOUSEMOVE: WMMouseMove(Message); break;
        case WM_WINDOWPOSCHANGED: WMWindowPosChanged(Message); break;
        case WM_SIZE: WMSize(Message); break;
        case CM_TEXTCHANGED: CMTextChanged(Message); break;
        case CM_FONTCHANGED: CMFontChanged(Message); break;
        case CM_COLORCHANGED: CMColorChanged(Message); break;
        case CM_ENABLEDCHANGED: CMEnabledChanged(Message); break;
        case CM_VISIBLECHANGED: CMVisibleChanged(Message); break;
        case CM_CTL3DCHANGED: CMCtl3DChanged(Message); break;
        default: DefaultHandler(Message); break;
    }
}

void TControl::DefaultHandler(TMessage& Message) {
    // A control without a window keeps its text itself.
    switch (Message.Msg) {
        case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(FText.size()); break;
        case WM_GETTEXT: {
            // WParam counts the terminator. A size of 0 must be turned away, since subtracting 1
            // would wrap around. With "Hello" and a size of 4, "Hel" is copied and the result is
            // 3.
            if (Message.WParam == 0 || Message.LParam == 0) break;
            const size_t n = std::min<size_t>(FText.size(), Message.WParam - 1);
            char* out = reinterpret_cast<char*>(Message.LParam);
            std::copy_n(FText.data(), n, out);
            out[n] = '\0';
            Message.Result = static_cast<LRESULT>(n);
            break;
        }
        case WM_SETTEXT:
            FText = Message.LParam != 0 ? reinterpret_cast<const char*>(Message.LParam) : "";
            Message.Result = 1;
            break;
        default: break;
    }
}

void TControl::Invalidate() {}
void TControl::Update() {}

// Update paints only what is already invalid, so Invalidate has to come first.
void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Click() {
    // Calling an empty std::function throws, so events are tested before use.
    if (OnClick) OnClick(this);
}

void TControl::DblClick() {
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

namespace {

// The message's key flags carry Shift, Ctrl and the buttons but not Alt, which is therefore read
// from the keyboard state.
TShiftState MouseShift(WPARAM keys) {
    TShiftState s = KeyboardShiftState() & ssAlt;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    return s;
}

}  // namespace

// A double click also sets csClicked, so its release calls Click again after DblClick and
// MouseDown have run.
void TControl::MouseMessage(TMessage& Message, TMouseButton Button, bool Down, bool Double) {
    const int x = LParamX(Message.LParam);
    const int y = LParamY(Message.LParam);
    TShiftState shift = MouseShift(Message.WParam);
    if (Double) shift |= ssDouble;
    if (Down) {
        if (Button == mbLeft) FControlState |= csLButtonDown | csClicked;
        if (Double && Button == mbLeft) DblClick();
        MouseDown(Button, shift, x, y);
    } else {
        MouseUp(Button, shift, x, y);
        if (Button == mbLeft) {
            // Read after MouseUp, so a handler that clears csClicked cancels the click. Both flags
            // are cleared before Click runs, so its handler sees the button as released. In a
            // control 80 wide, x from 0 to 79 counts as inside.
            const bool clicked = (FControlState & csClicked) != 0;
            FControlState &= ~static_cast<TControlState>(csLButtonDown | csClicked);
            // A click is a press and a release inside the control.
            if (clicked && x >= 0 && y >= 0 && x < FWidth && y < FHeight) Click();
        }
    }
}

// The events run before DefaultHandler lets the window do its own work. An override that does not
// call this one stops both.
void TControl::WMLButtonDown(TMessage& Message) {
    MouseMessage(Message, mbLeft, true, false);
    DefaultHandler(Message);
}

void TControl::WMLButtonUp(TMessage& Message) {
    MouseMessage(Message, mbLeft, false, false);
    DefaultHandler(Message);
}

void TControl::WMLButtonDblClk(TMessage& Message) {
    MouseMessage(Message, mbLeft, true, true);
    DefaultHandler(Message);
}

void TControl::WMRButtonDown(TMessage& Message) {
    MouseMessage(Message, mbRight, true, false);
    DefaultHandler(Message);
}

void TControl::WMRButtonUp(TMessage& Message) {
    MouseMessage(Message, mbRight, false, false);
    DefaultHandler(Message);
}

void TControl::WMMouseMove(TMessage& Message) {
    MouseMove(MouseShift(Message.WParam), LParamX(Message.LParam), LParamY(Message.LParam));
    DefaultHandler(Message);
}

// The base versions of these notices only pass the message on; they exist as points for derived
// classes to override.
void TControl::WMWindowPosChanged(TMessage& Message) { DefaultHandler(Message); }
void TControl::WMSize(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMTextChanged(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMFontChanged(TMessage& Message) {
    Invalidate();
    DefaultHandler(Message);
}
void TControl::CMColorChanged(TMessage& Message) {
    Invalidate();
    DefaultHandler(Message);
}
void TControl::CMEnabledChanged(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMVisibleChanged(TMessage& Message) { DefaultHandler(Message); }
void TControl::CMCtl3DChanged(TMessage& Message) { DefaultHandler(Message); }

// ---------------------------------------------------------------------------------------

TCustomForm* GetParentForm(TControl* Control) {
    while (Control != nullptr && Control->Parent() != nullptr) Control = Control->Parent();
    // Only the topmost control is tested, so a form placed inside another form yields the outer
    // one. Null gives null, and a form without a parent gives itself.
    return dynamic_cast<TCustomForm*>(Control);
}

// The nearest marked widget wins, so an inner part such as a viewport leads to the control around
// it. The property must hold a quintptr made from a TWinControl pointer, because it is cast
// straight back.
TWinControl* FindControl(HWND Widget) {
    for (QWidget* w = Widget; w != nullptr; w = w->parentWidget()) {
        const QVariant v = w->property(kControlProperty);
        if (v.isValid()) return reinterpret_cast<TWinControl*>(v.value<quintptr>());
    }
    return nullptr;
}

}  // namespace vcl
