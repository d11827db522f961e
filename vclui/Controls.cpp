#include "vclui/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "vclui/Canvas.h"
#include "vclui/ControlBridge_p.h"
#include "vclui/Forms.h"
#include "vclui/QtConvert_p.h"

namespace vcl {

bool NewStyleControls() { return true; }

// ---------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {
    FFont.OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TControl::~TControl() {
    if (Screen != nullptr) Screen->ControlDestroyed(this);
    if (FParent != nullptr) FParent->RemoveControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* AParent) {
    if (auto* parent = dynamic_cast<TWinControl*>(AParent)) SetParent(parent->ChildContainer());
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == FParent) return;
    if (AParent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (FParent != nullptr) FParent->RemoveControl(this);
    if (AParent != nullptr) {
        AParent->InsertControl(this);
        ParentChanged();
    }
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = std::max(0, AWidth);
    FHeight = std::max(0, AHeight);
    if (FParent != nullptr && FAlign != alNone) FParent->Realign();
}

void TControl::SetAlign(TAlign Value) {
    if (Value == FAlign) return;
    FAlign = Value;
    if (FParent != nullptr) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
    if (Value == FVisible) return;
    FVisible = Value;
    Perform(CM_VISIBLECHANGED, Value ? 1 : 0, 0);
    if (FParent != nullptr && FAlign != alNone) FParent->Realign();
}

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
    FParentColor = false;
    if (Value == FColor) return;
    FColor = Value;
    Perform(CM_COLORCHANGED, 0, 0);
}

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

std::string TControl::Text() {
    const LRESULT length = Perform(WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return std::string();
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    const LRESULT got = Perform(WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
    return buffer;
}

void TControl::SetText(const std::string& Value) {
    if (Value == Text()) return;
    if (Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Value.c_str())) == 0) TextRefused();
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::TextRefused() { throw EInvalidOperation("The window refused the text"); }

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

void TControl::Repaint() {
    Invalidate();
    Update();
}

void TControl::Click() {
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
            const bool clicked = (FControlState & csClicked) != 0;
            FControlState &= ~static_cast<TControlState>(csLButtonDown | csClicked);
            // A click is a press and a release inside the control.
            if (clicked && x >= 0 && y >= 0 && x < FWidth && y < FHeight) Click();
        }
    }
}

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
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    SetComponentStateDestroying();
    // Nothing may send this control messages any more (a focus change while its window
    // goes, for one).
    if (Screen != nullptr) Screen->ControlDestroyed(this);
    // Children that belong to other owners stay alive but lose their parent.
    while (!FControls.empty()) FControls.back()->SetParent(nullptr);
    DestroyHandle();
}

void TWinControl::SetComponentStateDestroying() { FDestroying = true; }

void TWinControl::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    if (Root == this) {
        // The root's block also holds its components that are not controls.
        TControl::GetChildren(Proc, Root);
        return;
    }
    for (TControl* c : std::vector<TControl*>(FControls))
        if (c->Owner() == Root) Proc(c);
}

TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw EInvalidOperation("Control index out of bounds (" + std::to_string(Index) + ")");
    return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* Control) {
    FControls.push_back(Control);
    Control->FParent = this;
    if (auto* win = dynamic_cast<TWinControl*>(Control)) {
        FTabList.push_back(win);
        if (HandleAllocated()) win->HandleNeeded();
    }
    if (Control->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* Control) {
    if (auto* win = dynamic_cast<TWinControl*>(Control)) {
        win->DestroyHandle();
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), win), FTabList.end());
    }
    FControls.erase(std::remove(FControls.begin(), FControls.end(), Control), FControls.end());
    Control->FParent = nullptr;
    if (Control->Align() != alNone && !FDestroying) Realign();
}

HWND TWinControl::Handle() {
    HandleNeeded();
    return FHandle;
}

void TWinControl::HandleNeeded() {
    if (FHandle != nullptr) return;
    if (FParent != nullptr) FParent->HandleNeeded();
    if (FHandle == nullptr) CreateWnd();  // the parent may have created this one already
}

void TWinControl::CreateParams(TCreateParams& Params) {
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD;
    if (Visible()) Params.Style |= WS_VISIBLE;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    Params.WndParent = FParent != nullptr ? FParent->FHandle : nullptr;
    Params.WinClassName = "TWinControl";
}

QWidget* TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    auto* frame = new QFrame(Params.WndParent);
    if (Params.ExStyle & WS_EX_CLIENTEDGE) {
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        frame->setLineWidth(2);
    } else if (Params.Style & WS_BORDER) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
    }
    return frame;
}

void TWinControl::CreateWnd() {
    CreateParams(FParams);
    FControlState |= csCreating;
    QWidget* widget = CreateWindowHandle(FParams);
    FHandle = widget;
    FBridge = std::make_unique<TControlWidgetBridge>(this);
    widget->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    widget->installEventFilter(FBridge.get());
    widget->setObjectName(QString::fromStdString(Name()));
    InitializeWindow();
    FControlState &= ~static_cast<TControlState>(csCreating);
    Perform(WM_CREATE, 0, 0);
    CreateChildHandles();
    Realign();
    if (FParams.Style & WS_VISIBLE) widget->show();
}

void TWinControl::InitializeWindow() {
    QWidget* w = FHandle;
    PlaceWindow();
    w->setEnabled(Enabled());
    w->setFocusPolicy(FTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    w->setToolTip(QString::fromStdString(Hint()));
    if (FImeMode == imDisable) w->setAttribute(Qt::WA_InputMethodEnabled, false);
    ApplyFontAndColor();
    if (!FParams.Caption.empty()) {
        TMessage text{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FParams.Caption.c_str()), 0};
        DefaultWindowProc(text);
    }
}

void TWinControl::ApplyFontAndColor() {
    if (FHandle == nullptr) return;
    FHandle->setFont(ToQFont(*Font()));
    QPalette palette = FHandle->palette();
    palette.setColor(QPalette::Window, ToQColor(Color()));
    palette.setColor(QPalette::Base, ToQColor(Color()));
    palette.setColor(QPalette::Text, ToQColor(Font()->Color()));
    palette.setColor(QPalette::WindowText, ToQColor(Font()->Color()));
    FHandle->setPalette(palette);
    FHandle->setAutoFillBackground(true);
}

void TWinControl::CreateChildHandles() {
    for (TControl* c : FControls)
        if (auto* win = dynamic_cast<TWinControl*>(c)) win->HandleNeeded();
}

void TWinControl::PlaceWindow() {
    if (FHandle == nullptr) return;
    if (FHandle->isWindow()) {
        FHandle->resize(FWidth, FHeight);
        return;
    }
    // Positions are in the parent's client area, which starts inside its border.
    const QPoint origin = FParent != nullptr ? FParent->ClientOrigin() : QPoint(0, 0);
    FHandle->setGeometry(FLeft + origin.x(), FTop + origin.y(), FWidth, FHeight);
}

void TWinControl::DestroyWnd() {
    // Keep the window's text for the next window.
    FText = Text();
    delete FHandle;
}

void TWinControl::DestroyHandle() {
    if (FHandle == nullptr) return;
    FControlState |= csDestroyingHandle;
    for (TControl* c : FControls)
        if (auto* win = dynamic_cast<TWinControl*>(c)) win->DestroyHandle();
    // Let the focus go quietly rather than to whatever Qt picks next.
    if (QWidget* focus = QApplication::focusWidget();
        focus != nullptr && (focus == FHandle || FHandle->isAncestorOf(focus)))
        focus->clearFocus();
    FHandle->removeEventFilter(FBridge.get());
    FHandle->setProperty(kControlProperty, QVariant());
    if (Screen != nullptr) Screen->ControlDestroyed(this, /*handleOnly=*/true);
    DestroyWnd();  // deletes the widget
    FHandle = nullptr;
    FBridge.reset();
    FControlState &= ~static_cast<TControlState>(csDestroyingHandle);
}

void TWinControl::RecreateWnd() {
    if (FHandle == nullptr) return;
    const bool hadFocus = Focused();
    DestroyHandle();
    HandleNeeded();
    if (hadFocus && CanFocus()) SetFocus();
}

void TWinControl::SetImeMode(TImeMode Value) {
    FImeMode = Value;
    if (FHandle != nullptr) FHandle->setAttribute(Qt::WA_InputMethodEnabled, Value != imDisable);
}

void TWinControl::SetTabStop(bool Value) {
    if (Value == FTabStop) return;
    FTabStop = Value;
    if (FHandle != nullptr) FHandle->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

int TWinControl::TabOrder() const {
    if (FParent == nullptr) return -1;
    const auto& list = FParent->FTabList;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (FParent == nullptr) return;
    auto& list = FParent->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    const size_t at = Value < 0 ? list.size() : std::min<size_t>(static_cast<size_t>(Value), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    for (TWinControl* c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

bool TWinControl::CanFocus() const {
    const TControl* c = this;
    while (c != nullptr) {
        if (!c->Visible() || !c->Enabled()) return false;
        if (c->Parent() == nullptr) return dynamic_cast<const TCustomForm*>(c) != nullptr;
        c = c->Parent();
    }
    return false;
}

bool TWinControl::Focused() const { return FHandle != nullptr && FindControl(QApplication::focusWidget()) == this; }

void TWinControl::SetFocus() {
    if (!CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    HandleNeeded();
    if (Screen != nullptr && Screen->FocusRequested(this)) return;
    QWidget* window = FHandle->window();
    if (!window->isActiveWindow()) window->activateWindow();
    FHandle->setFocus(Qt::OtherFocusReason);
}

TRect TWinControl::ClientRect() const {
    if (QWidget* client = ClientWidget(); client != nullptr && client != FHandle)
        return Rect(0, 0, client->width(), client->height());
    if (auto* frame = dynamic_cast<QFrame*>(FHandle)) {
        const QRect r = frame->contentsRect();
        return Rect(0, 0, r.width(), r.height());
    }
    return TControl::ClientRect();
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool sized = AWidth != FWidth || AHeight != FHeight;
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    PlaceWindow();
    if (sized && FHandle == nullptr) Realign();
}

void TWinControl::Invalidate() {
    if (FHandle != nullptr) FHandle->update();
}

void TWinControl::Update() {
    if (FHandle != nullptr && FHandle->isVisible()) FHandle->repaint();
}

void TWinControl::Realign() {
    if (FAligning) return;
    FAligning = true;
    TRect r = ClientRect();
    auto place = [&](TAlign which) {
        for (TControl* c : FControls) {
            if (c->Align() != which || !c->Visible()) continue;
            switch (which) {
                case alTop:
                    c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
                    r.Top += c->Height();
                    break;
                case alBottom:
                    c->SetBounds(r.Left, r.Bottom - c->Height(), r.Width(), c->Height());
                    r.Bottom -= c->Height();
                    break;
                case alLeft:
                    c->SetBounds(r.Left, r.Top, c->Width(), r.Height());
                    r.Left += c->Width();
                    break;
                case alRight:
                    c->SetBounds(r.Right - c->Width(), r.Top, c->Width(), r.Height());
                    r.Right -= c->Width();
                    break;
                case alClient: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
                case alNone: break;
            }
        }
    };
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
    FAligning = false;
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
    HandleNeeded();
    // Paint into an image of the control's own size, so the control paints in its own
    // coordinates and cannot draw outside its rectangle.
    const TRect client = ClientRect();
    QImage whole(std::max(1, Width()), std::max(1, Height()), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    QImage inside(std::max(1, client.Width()), std::max(1, client.Height()), QImage::Format_ARGB32_Premultiplied);
    inside.fill(Qt::transparent);
    {
        TCanvas canvas;
        canvas.BeginDraw(&inside);
        Perform(WM_ERASEBKGND, DCToWParam(&canvas), 0);
        Perform(WM_PAINT, DCToWParam(&canvas), 0);
        for (TControl* c : FControls)
            if (auto* win = dynamic_cast<TWinControl*>(c); win != nullptr && win->Visible())
                win->PaintTo(&canvas, win->Left(), win->Top());
        canvas.EndDraw();
    }
    // The frame as the window draws it, without the client area.
    FFrameOnly = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FFrameOnly};
    FHandle->render(&whole, QPoint(0, 0), QRegion(0, 0, Width(), Height()), QWidget::DrawWindowBackground);
    QPainter painter(&whole);
    const QPoint origin = ClientOrigin();
    painter.drawImage(origin.x(), origin.y(), inside);
    painter.end();
    DC->Painter().drawImage(X, Y, whole);
}

// --- keys ---

void TWinControl::KeyDown(TKeyCode& Key, TShiftState Shift) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(TKeyCode& Key, TShiftState Shift) {
    if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(TKeyChar& Key) {
    if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
    if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
    if (OnExit) OnExit(this);
}

// --- messages ---

void TWinControl::Dispatch(TMessage& Message) {
    switch (Message.Msg) {
        case WM_KEYDOWN: WMKeyDown(Message); break;
        case WM_KEYUP: WMKeyUp(Message); break;
        case WM_CHAR: WMChar(Message); break;
        case WM_PAINT: WMPaint(Message); break;
        case WM_ERASEBKGND: WMEraseBkgnd(Message); break;
        case WM_SETTEXT: WMSetText(Message); break;
        case WM_CUT: WMCut(Message); break;
        case WM_COPY: WMCopy(Message); break;
        case WM_PASTE: WMPaste(Message); break;
        case CM_ENTER: CMEnter(Message); break;
        case CM_EXIT: CMExit(Message); break;
        case CM_GETDATALINK: CMGetDataLink(Message); break;
        default: TControl::Dispatch(Message); break;
    }
}

void TWinControl::DefaultHandler(TMessage& Message) {
    if (&Message == FQtMessage) {
        FPassToWindow = true;
        return;
    }
    if (FHandle == nullptr) {
        TControl::DefaultHandler(Message);
        return;
    }
    DefaultWindowProc(Message);
}

bool TWinControl::DefaultWindowProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            TControl::DefaultHandler(Message);
            if (Message.Msg == WM_SETTEXT && FHandle->isWindow())
                FHandle->setWindowTitle(QString::fromStdString(FText));
            return true;
        case WM_ERASEBKGND: {
            HDC dc = WParamToDC(Message.WParam);
            if (dc == nullptr) return false;
            const TRect r = ClientRect();
            dc->Painter().fillRect(ToQRect(r), ToQColor(Color()));
            Message.Result = 1;
            return true;
        }
        case WM_PAINT: {
            // Painting into a given device context: windows that Qt draws (editors) are
            // rendered there; a plain window has nothing beyond its background.
            HDC dc = WParamToDC(Message.WParam);
            QWidget* client = ClientWidget();
            if (dc == nullptr || client == nullptr || client == FHandle) return false;
            client->render(&dc->Painter(), QPoint(0, 0), QRegion(), QWidget::DrawWindowBackground);
            return true;
        }
        default: return false;
    }
}

QWidget* TWinControl::ClientWidget() const { return FHandle; }

QPoint TWinControl::ClientOrigin() const {
    QWidget* client = ClientWidget();
    if (client != nullptr && client != FHandle) return client->mapTo(FHandle, QPoint(0, 0));
    if (auto* frame = dynamic_cast<QFrame*>(FHandle)) return frame->contentsRect().topLeft();
    return QPoint(0, 0);
}

void TWinControl::WMKeyDown(TMessage& Message) {
    TKeyCode key = static_cast<TKeyCode>(Message.WParam);
    KeyDown(key, KeyboardShiftState());
    Message.WParam = key;
    if (key != 0) DefaultHandler(Message);
}

void TWinControl::WMKeyUp(TMessage& Message) {
    TKeyCode key = static_cast<TKeyCode>(Message.WParam);
    KeyUp(key, KeyboardShiftState());
    Message.WParam = key;
    if (key != 0) DefaultHandler(Message);
}

void TWinControl::WMChar(TMessage& Message) {
    TKeyChar key = static_cast<TKeyChar>(Message.WParam);
    KeyPress(key);
    Message.WParam = key;
    if (key != 0) DefaultHandler(Message);
}

void TWinControl::WMPaint(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMEraseBkgnd(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMSetText(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMCut(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMCopy(TMessage& Message) { DefaultHandler(Message); }
void TWinControl::WMPaste(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::CMEnter(TMessage& Message) {
    DoEnter();
    DefaultHandler(Message);
}

void TWinControl::CMExit(TMessage& Message) {
    DoExit();
    DefaultHandler(Message);
}

void TWinControl::CMGetDataLink(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WMSize(TMessage& Message) {
    Realign();
    TControl::WMSize(Message);
}

// --- Qt events ---

void TWinControl::BridgeChildWidget(QWidget* Widget) {
    Widget->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    Widget->installEventFilter(FBridge.get());
}

bool TWinControl::DispatchFromQt(TMessage& Message) {
    // The message may reach DefaultHandler deep inside overridden handlers; only that
    // record (not messages the handlers send on their own) lets Qt do its part.
    TMessage* const outerMessage = std::exchange(FQtMessage, &Message);
    const bool outerPass = std::exchange(FPassToWindow, false);
    struct Restore {
        TWinControl* self;
        TMessage* message;
        bool pass;
        ~Restore() {
            self->FQtMessage = message;
            self->FPassToWindow = pass;
        }
    } restore{this, outerMessage, outerPass};
    WndProc(Message);
    return FPassToWindow;
}

namespace {

int QtKeyForChar(TKeyChar c) {
    switch (c) {
        case 8: return Qt::Key_Backspace;
        case 9: return Qt::Key_Tab;
        case 10:
        case 13: return Qt::Key_Return;
        case 27: return Qt::Key_Escape;
        default: return Qt::Key_unknown;
    }
}

}  // namespace

bool TWinControl::DispatchKey(QWidget* Part, QEvent* Event) {
    auto* key = static_cast<QKeyEvent*>(Event);
    const unsigned modifiers = key->modifiers().toInt();
    SetKeyboardShiftState(ShiftStateFromQt(modifiers, QGuiApplication::mouseButtons().toInt()));
    if (Event->type() == QEvent::KeyRelease) {
        const TKeyCode vk = VirtualKeyFromQt(key->key(), (modifiers & Qt::KeypadModifier) != 0);
        if (vk == 0) return false;
        TMessage up{WM_KEYUP, vk, 0, 0};
        return !DispatchFromQt(up);
    }

    // KeyDown comes first; a key it drops still types its characters (they are offered to
    // KeyPress), but the window does not carry out the key's own command.
    const TKeyCode vk = VirtualKeyFromQt(key->key(), (modifiers & Qt::KeypadModifier) != 0);
    bool downPassed = true;
    if (vk != 0) {
        TMessage down{WM_KEYDOWN, vk, 0, 0};
        downPassed = DispatchFromQt(down);
    }
    // Tab moves the focus in the form's tab order unless the control takes it as a
    // character.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !WantTabs()) {
        const bool forward = key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
        if (TCustomForm* form = GetParentForm(this); form != nullptr && downPassed)
            form->SelectNext(this, forward, true);
        return true;
    }

    // The characters the key types, each offered to KeyPress.
    std::u32string typed;
    const TKeyChar special = KeyCharFromQt(key->key(), modifiers, key->text().toStdU32String());
    if (special != 0 && special < 32) typed.push_back(special);
    else
        for (char32_t c : key->text().toStdU32String())
            if (c >= 32 && c != 127) typed.push_back(c);
    if (typed.empty()) return !downPassed || WindowKey(key);

    std::u32string kept;
    for (char32_t c : typed) {
        TMessage ch{WM_CHAR, c, 0, 0};
        if (!DispatchFromQt(ch)) continue;
        if (ch.WParam != 0) kept.push_back(static_cast<char32_t>(ch.WParam));
    }
    if (downPassed && kept == typed) return WindowKey(key);
    if (kept.empty()) return true;
    // A handler replaced the character: the window sees the new one instead.
    const bool control = kept.size() == 1 && kept[0] < 32;
    const int qtKey = control ? QtKeyForChar(kept[0]) : Qt::Key_unknown;
    const QString text = control ? QString(QChar(static_cast<char16_t>(kept[0]))) : QString::fromStdU32String(kept);
    QKeyEvent replaced(QEvent::KeyPress, qtKey, key->modifiers() & ~Qt::ControlModifier, text);
    FForwarding = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FForwarding};
    if (!WindowKey(&replaced)) QCoreApplication::sendEvent(Part, &replaced);
    return true;
}

bool TWinControl::WindowKey(QKeyEvent*) { return false; }

bool TWinControl::WindowContextMenu(QContextMenuEvent*) { return false; }

bool TWinControl::DispatchInputMethod(QWidget* Part, QEvent* Event) {
    auto* im = static_cast<QInputMethodEvent*>(Event);
    const std::u32string typed = im->commitString().toStdU32String();
    if (typed.empty()) return false;
    std::u32string kept;
    for (char32_t c : typed) {
        TMessage ch{WM_CHAR, c, 0, 0};
        if (!DispatchFromQt(ch)) continue;
        if (ch.WParam != 0) kept.push_back(static_cast<char32_t>(ch.WParam));
    }
    if (kept == typed) return false;
    QInputMethodEvent replaced(im->preeditString(), im->attributes());
    replaced.setCommitString(QString::fromStdU32String(kept), im->replacementStart(), im->replacementLength());
    FForwarding = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FForwarding};
    QCoreApplication::sendEvent(Part, &replaced);
    return true;
}

bool TWinControl::QtEvent(QWidget* Part, QEvent* Event) {
    if (FForwarding || FHandle == nullptr) return false;
    switch (Event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: return DispatchKey(Part, Event);
        case QEvent::InputMethod: return DispatchInputMethod(Part, Event);
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(Event);
            const QPoint inWindow = Part->mapTo(FHandle, mouse->position().toPoint());
            QWidget* client = ClientWidget();
            const QPoint inClient =
                client != nullptr && client != FHandle ? client->mapFrom(FHandle, inWindow) : inWindow;
            WPARAM keys = 0;
            const Qt::MouseButtons buttons = mouse->buttons();
            if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
            if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
            if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
            if (mouse->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
            if (mouse->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
            SetKeyboardShiftState(ShiftStateFromQt(mouse->modifiers().toInt(), buttons.toInt()));
            UINT msg = WM_MOUSEMOVE;
            const bool left = mouse->button() == Qt::LeftButton;
            const bool right = mouse->button() == Qt::RightButton;
            if (Event->type() == QEvent::MouseButtonPress)
                msg = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
            else if (Event->type() == QEvent::MouseButtonRelease)
                msg = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : WM_MBUTTONUP;
            else if (Event->type() == QEvent::MouseButtonDblClick)
                msg = left ? WM_LBUTTONDBLCLK : right ? WM_RBUTTONDBLCLK : WM_MBUTTONDBLCLK;
            TMessage m{msg, keys, MakeLParam(inClient.x(), inClient.y()), 0};
            return !DispatchFromQt(m);
        }
        case QEvent::ContextMenu: {
            auto* menu = static_cast<QContextMenuEvent*>(Event);
            const QPoint inWindow = Part->mapTo(FHandle, menu->pos());
            QContextMenuEvent local(menu->reason(), inWindow, menu->globalPos(), menu->modifiers());
            return WindowContextMenu(&local);
        }
        case QEvent::Paint: {
            if (Part != ClientWidget() || FFrameOnly) return false;
            TMessage m{WM_PAINT, 0, 0, 0};
            return !DispatchFromQt(m);
        }
        case QEvent::Resize:
            if (Part == FHandle) {
                FWidth = FHandle->width();
                FHeight = FHandle->height();
                TMessage size{WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()), 0};
                DispatchFromQt(size);
                TMessage pos{WM_WINDOWPOSCHANGED, 0, 0, 0};
                DispatchFromQt(pos);
            }
            return false;
        case QEvent::Move:
            if (Part == FHandle && !FHandle->isWindow()) {
                const QPoint origin = FParent != nullptr ? FParent->ClientOrigin() : QPoint(0, 0);
                FLeft = FHandle->x() - origin.x();
                FTop = FHandle->y() - origin.y();
                TMessage pos{WM_WINDOWPOSCHANGED, 0, 0, 0};
                DispatchFromQt(pos);
            }
            return false;
        default: return false;
    }
}

// --- the rest of TControl's window-related behaviour ---

void TWinControl::CMFontChanged(TMessage& Message) {
    ApplyFontAndColor();
    for (TControl* c : FControls) c->ParentChanged();
    TControl::CMFontChanged(Message);
}

void TWinControl::CMColorChanged(TMessage& Message) {
    ApplyFontAndColor();
    for (TControl* c : FControls) c->ParentChanged();
    TControl::CMColorChanged(Message);
}

void TWinControl::CMEnabledChanged(TMessage& Message) {
    if (FHandle != nullptr) FHandle->setEnabled(Enabled());
    TControl::CMEnabledChanged(Message);
}

void TWinControl::CMVisibleChanged(TMessage& Message) {
    if (FHandle != nullptr) FHandle->setVisible(Visible());
    else if (Visible() && FParent != nullptr && FParent->HandleAllocated()) HandleNeeded();
    TControl::CMVisibleChanged(Message);
}

void TWinControl::CMCtl3DChanged(TMessage& Message) {
    for (TControl* c : FControls) c->ParentChanged();
    RecreateWnd();
    TControl::CMCtl3DChanged(Message);
}

// ---------------------------------------------------------------------------------------
// TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() { return FPaintCanvas != nullptr ? FPaintCanvas : FCanvas.get(); }

void TCustomControl::WMPaint(TMessage& Message) {
    HDC dc = WParamToDC(Message.WParam);
    if (dc != nullptr) {
        // Painting into someone else's device context: Paint draws there.
        TCanvas* const outer = std::exchange(FPaintCanvas, dc);
        struct Restore {
            TCanvas*& slot;
            TCanvas* value;
            ~Restore() { slot = value; }
        } restore{FPaintCanvas, outer};
        FCanvas->Font()->Assign(*Font());
        dc->SetFont(*Font());
        Paint();
        return;
    }
    if (!HandleAllocated()) return;
    QWidget* w = Handle();
    // The window's frame is Qt's to draw; the client area is ours.
    DefaultHandler(Message);
    const TRect client = ClientRect();
    const QPoint origin = ClientOrigin();
    struct EndDraw {
        TCanvas* canvas;
        ~EndDraw() { canvas->EndDraw(); }
    } end{FCanvas.get()};
    FCanvas->BeginDraw(w);
    QPainter& p = FCanvas->Painter();
    p.translate(origin);
    p.setClipRect(0, 0, client.Width(), client.Height());
    FCanvas->SetFont(*Font());
    // The control's palette, in the foreground while it has the focus.
    if (HPALETTE palette = GetPalette()) {
        FCanvas->SelectPalette(palette, !Focused());
        FCanvas->RealizePalette();
    }
    Paint();
}

// ---------------------------------------------------------------------------------------

TCustomForm* GetParentForm(TControl* Control) {
    while (Control != nullptr && Control->Parent() != nullptr) Control = Control->Parent();
    return dynamic_cast<TCustomForm*>(Control);
}

TWinControl* FindControl(HWND Widget) {
    for (QWidget* w = Widget; w != nullptr; w = w->parentWidget()) {
        const QVariant v = w->property(kControlProperty);
        if (v.isValid()) return reinterpret_cast<TWinControl*>(v.value<quintptr>());
    }
    return nullptr;
}

}  // namespace vcl
