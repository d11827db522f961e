// TWinControl: the window of a control, its children, focus and painting.
#include "vclui/Controls.h"

#include <QApplication>
#include <QFrame>
#include <QImage>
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

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

TWinControl::~TWinControl() {
    // Set first, because RemoveControl reads this flag and then skips the realign as the children
    // leave one by one.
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
    // Only children owned by Root are reported. The loop walks a copy of the list, so Proc may add
    // or remove children meanwhile.
    for (TControl* c : std::vector<TControl*>(FControls))
        if (c->Owner() == Root) Proc(c);
}

// Valid indexes run from 0 to ControlCount() - 1; others throw.
TControl* TWinControl::Controls(int Index) const {
    if (Index < 0 || Index >= ControlCount())
        throw EInvalidOperation("Control index out of bounds (" + std::to_string(Index) + ")");
    return FControls[static_cast<size_t>(Index)];
}

void TWinControl::InsertControl(TControl* Control) {
    FControls.push_back(Control);
    // Set before HandleNeeded below, because CreateParams takes the parent window from FParent.
    Control->FParent = this;
    if (auto* win = dynamic_cast<TWinControl*>(Control)) {
        // Only controls with a window of their own enter the tab list, and a new one comes last in
        // the tab order.
        FTabList.push_back(win);
        if (HandleAllocated()) win->HandleNeeded();
    }
    if (Control->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* Control) {
    if (auto* win = dynamic_cast<TWinControl*>(Control)) {
        // DestroyWnd saves the window's text in FText, so the control can get a new window under
        // another parent later.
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
    // A parent without a window creates its children's windows too, through CreateChildHandles,
    // and that calls this method again. This control may thus have its window when the call
    // returns.
    if (FParent != nullptr) FParent->HandleNeeded();
    if (FHandle == nullptr) CreateWnd();  // the parent may have created this one already
}

void TWinControl::CreateParams(TCreateParams& Params) {
    // Everything is reset here, so an override has to call this method first and make its changes
    // afterwards.
    Params = TCreateParams{};
    Params.Caption = FText;
    Params.Style = WS_CHILD;
    if (Visible()) Params.Style |= WS_VISIBLE;
    if (FTabStop) Params.Style |= WS_TABSTOP;
    Params.X = FLeft;
    Params.Y = FTop;
    Params.Width = FWidth;
    Params.Height = FHeight;
    // Reads the field rather than Handle(), so nothing is created here; HandleNeeded has already
    // seen to the parent. Without a parent the pointer is null, and Qt makes a top-level window.
    Params.WndParent = FParent != nullptr ? FParent->FHandle : nullptr;
    Params.WinClassName = "TWinControl";
}

QWidget* TWinControl::CreateWindowHandle(const TCreateParams& Params) {
    auto* frame = new QFrame(Params.WndParent);
    // The sunken edge wins when both styles are set. With neither, the frame keeps QFrame's
    // default of no border. The border's width later decides where the client area starts.
    if (Params.ExStyle & WS_EX_CLIENTEDGE) {
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        frame->setLineWidth(2);
    } else if (Params.Style & WS_BORDER) {
        frame->setFrameStyle(QFrame::Box | QFrame::Plain);
        frame->setLineWidth(1);
    }
    return frame;
}

// Builds the window in a fixed order: parameters, widget, event bridge, first settings, WM_CREATE,
// children, layout, and showing it at the end.
void TWinControl::CreateWnd() {
    CreateParams(FParams);
    FControlState |= csCreating;
    QWidget* widget = CreateWindowHandle(FParams);
    // Stored before InitializeWindow runs, since the overrides call Handle(); with the field still
    // null that would start a second CreateWnd.
    FHandle = widget;
    FBridge = std::make_unique<TControlWidgetBridge>(this);
    // The widget carries the control's address as a number. DestroyHandle clears it before the
    // widget is deleted.
    widget->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    widget->installEventFilter(FBridge.get());
    widget->setObjectName(QString::fromStdString(Name()));
    InitializeWindow();
    FControlState &= ~static_cast<TControlState>(csCreating);
    // Sent when the window is set up but before this call has created the children's windows.
    Perform(WM_CREATE, 0, 0);
    CreateChildHandles();
    Realign();
    // Showing comes last, so the window appears with its children in place. The test uses the
    // style, which lets an override of CreateParams decide.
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
        // The caption goes straight to DefaultWindowProc, not through Dispatch, so WMSetText does
        // not see it. For a top-level window this also sets the title.
        TMessage text{WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FParams.Caption.c_str()), 0};
        DefaultWindowProc(text);
    }
}

void TWinControl::ApplyFontAndColor() {
    if (FHandle == nullptr) return;
    FHandle->setFont(ToQFont(*Font()));
    QPalette palette = FHandle->palette();
    // Plain widgets fill their background with the Window role and text editors with Base, and
    // their text colours are split the same way. Setting both pairs makes the colours work for
    // either kind.
    palette.setColor(QPalette::Window, ToQColor(Color()));
    palette.setColor(QPalette::Base, ToQColor(Color()));
    palette.setColor(QPalette::Text, ToQColor(Font()->Color()));
    palette.setColor(QPalette::WindowText, ToQColor(Font()->Color()));
    FHandle->setPalette(palette);
    // Without this a child widget would let its parent's background show through instead of its
    // own colour.
    FHandle->setAutoFillBackground(true);
}

void TWinControl::CreateChildHandles() {
    for (TControl* c : FControls)
        if (auto* win = dynamic_cast<TWinControl*>(c)) win->HandleNeeded();
}

void TWinControl::PlaceWindow() {
    if (FHandle == nullptr) return;
    if (FHandle->isWindow()) {
        // Only the size is applied to a top-level window; its position is left alone.
        FHandle->resize(FWidth, FHeight);
        return;
    }
    // Positions are in the parent's client area, which starts inside its border.
    const QPoint origin = FParent != nullptr ? FParent->ClientOrigin() : QPoint(0, 0);
    // In a parent with a plain border one pixel wide the client area starts at (1, 1), so a child
    // at Left 10 and Top 20 is placed at (11, 21) in the parent's widget.
    FHandle->setGeometry(FLeft + origin.x(), FTop + origin.y(), FWidth, FHeight);
}

void TWinControl::DestroyWnd() {
    // Keep the window's text for the next window.
    FText = Text();
    // Leaves the old pointer in the field; DestroyHandle sets it to null right afterwards.
    delete FHandle;
}

void TWinControl::DestroyHandle() {
    if (FHandle == nullptr) return;
    FControlState |= csDestroyingHandle;
    // The children go first. Deleting this widget would make Qt delete theirs as well, leaving
    // them with dangling handles and without the chance to save their text.
    for (TControl* c : FControls)
        if (auto* win = dynamic_cast<TWinControl*>(c)) win->DestroyHandle();
    // Let the focus go quietly rather than to whatever Qt picks next.
    if (QWidget* focus = QApplication::focusWidget();
        focus != nullptr && (focus == FHandle || FHandle->isAncestorOf(focus)))
        focus->clearFocus();
    // The filter and the property are removed while the widget is still whole, so events sent
    // during its deletion no longer reach the bridge.
    FHandle->removeEventFilter(FBridge.get());
    FHandle->setProperty(kControlProperty, QVariant());
    if (Screen != nullptr) Screen->ControlDestroyed(this, /*handleOnly=*/true);
    DestroyWnd();  // deletes the widget
    FHandle = nullptr;
    FBridge.reset();
    FControlState &= ~static_cast<TControlState>(csDestroyingHandle);
}

// Needed for settings that take effect only when a window is created. The children's windows are
// destroyed and created again along with it.
void TWinControl::RecreateWnd() {
    if (FHandle == nullptr) return;
    const bool hadFocus = Focused();
    DestroyHandle();
    HandleNeeded();
    // SetFocus throws when the control cannot take the focus, hence the test.
    if (hadFocus && CanFocus()) SetFocus();
}

void TWinControl::SetImeMode(TImeMode Value) {
    FImeMode = Value;
    if (FHandle != nullptr) FHandle->setAttribute(Qt::WA_InputMethodEnabled, Value != imDisable);
}

void TWinControl::SetTabStop(bool Value) {
    if (Value == FTabStop) return;
    FTabStop = Value;
    // Without a tab stop the control still takes the focus on a click; only the Tab key passes it
    // by.
    if (FHandle != nullptr) FHandle->setFocusPolicy(Value ? Qt::StrongFocus : Qt::ClickFocus);
}

// The position among the parent's windowed children, counted from 0, or -1 without a parent.
int TWinControl::TabOrder() const {
    if (FParent == nullptr) return -1;
    const auto& list = FParent->FTabList;
    return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int Value) {
    if (FParent == nullptr) return;
    auto& list = FParent->FTabList;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The position counts after the control has been taken out. In the order A B C D, moving A to
    // 2 first leaves B C D and then gives B C A D. A negative or too large value puts it at the
    // end.
    const size_t at = Value < 0 ? list.size() : std::min<size_t>(static_cast<size_t>(Value), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
}

// Appends to List without clearing it, each control followed directly by its own descendants.
// Controls that cannot take the focus are included.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const {
    for (TWinControl* c : FTabList) {
        List.push_back(c);
        c->GetTabOrderList(List);
    }
}

// The control and all its ancestors must be visible and enabled, and the topmost one must be a
// form. A control not yet placed on a form therefore cannot take the focus.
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
    // A true result ends the request here, and Qt's focus stays untouched.
    if (Screen != nullptr && Screen->FocusRequested(this)) return;
    QWidget* window = FHandle->window();
    // Qt delivers keys only to the active window, so the window is activated before the focus is
    // set.
    if (!window->isActiveWindow()) window->activateWindow();
    FHandle->setFocus(Qt::OtherFocusReason);
}

// The result starts at (0, 0) whatever the border; ClientOrigin gives the offset within the
// window. A separate client widget counts first, then the inside of a frame: 100 by 50 with a
// one-pixel border gives 98 by 48. Without a window TControl answers.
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
    // With a window, the realign is left to WMSize.
    if (sized && FHandle == nullptr) Realign();
}

void TWinControl::Invalidate() {
    if (FHandle != nullptr) FHandle->update();
}

void TWinControl::Update() {
    // Paints at once, whereas Invalidate only schedules a repaint that Qt may merge with others.
    if (FHandle != nullptr && FHandle->isVisible()) FHandle->repaint();
}

void TWinControl::Realign() {
    // Moving the children can lead back here, and the flag stops that inner call.
    if (FAligning) return;
    FAligning = true;
    // The free area, from which each aligned child cuts its strip. In 200 by 100, a top child 20
    // high takes the full width, a left child 50 wide then gets the height 80, and a client child
    // gets 150 by 80 at (50, 20).
    TRect r = ClientRect();
    auto place = [&](TAlign which) {
        for (TControl* c : FControls) {
            if (c->Align() != which || !c->Visible()) continue;
            switch (which) {
                case alTop:
                    c->SetBounds(r.Left, r.Top, r.Width(), c->Height());
                    // The height is read again after SetBounds, so the strip matches the size the
                    // control really took.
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
                // The free area is not reduced here, so several client children lie on top of each
                // other.
                case alClient: c->SetBounds(r.Left, r.Top, r.Width(), r.Height()); break;
                case alNone: break;
            }
        }
    };
    // The kinds are placed in this order whatever the order of the children. Within one kind, the
    // child that comes first in FControls lies nearest the edge.
    for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
    for (TControl* c : std::vector<TControl*>(FControls)) c->ApplyAnchors();
    FAligning = false;
}

void TWinControl::PaintTo(HDC DC, int X, int Y) {
    HandleNeeded();
    // Paint into an image of the control's own size, so the control paints in its own
    // coordinates and cannot draw outside its rectangle.
    const TRect client = ClientRect();
    // At least one pixel each way, because Qt cannot paint on an empty image.
    QImage whole(std::max(1, Width()), std::max(1, Height()), QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::transparent);
    QImage inside(std::max(1, client.Width()), std::max(1, client.Height()), QImage::Format_ARGB32_Premultiplied);
    inside.fill(Qt::transparent);
    {
        TCanvas canvas;
        canvas.BeginDraw(&inside);
        // The background comes before the contents, as otherwise it would cover them.
        Perform(WM_ERASEBKGND, DCToWParam(&canvas), 0);
        Perform(WM_PAINT, DCToWParam(&canvas), 0);
        // Children are painted over their parent in list order, so later ones cover earlier ones.
        // Their Left and Top are client coordinates, which fit this image directly.
        for (TControl* c : FControls)
            if (auto* win = dynamic_cast<TWinControl*>(c); win != nullptr && win->Visible())
                win->PaintTo(&canvas, win->Left(), win->Top());
        canvas.EndDraw();
    }
    // The frame as the window draws it, without the client area.
    FFrameOnly = true;
    // Clears the flag when the function is left, also by an exception from the rendering.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FFrameOnly};
    // The flags leave out DrawChildren, so Qt does not draw the child widgets here; the client
    // area comes from the other image.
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
    // Messages not listed go on to TControl::Dispatch.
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
    // Compared by address, so only the very message FQtMessage points to is meant. It is not
    // carried out here; the flag just records that its default handling was asked for.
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

// Returns whether the message was handled here.
bool TWinControl::DefaultWindowProc(TMessage& Message) {
    switch (Message.Msg) {
        case WM_SETTEXT:
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH:
            // The text is kept by the control, so reading and setting it work alike for every kind
            // of widget; only a window title is passed on to Qt.
            TControl::DefaultHandler(Message);
            if (Message.Msg == WM_SETTEXT && FHandle->isWindow())
                FHandle->setWindowTitle(QString::fromStdString(FText));
            return true;
        case WM_ERASEBKGND: {
            HDC dc = WParamToDC(Message.WParam);
            if (dc == nullptr) return false;
            const TRect r = ClientRect();
            dc->Painter().fillRect(ToQRect(r), ToQColor(Color()));
            // By the Windows convention a nonzero result says that the background has been erased.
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
    // The client widget's top left corner in the coordinates of the outer window.
    if (client != nullptr && client != FHandle) return client->mapTo(FHandle, QPoint(0, 0));
    if (auto* frame = dynamic_cast<QFrame*>(FHandle)) return frame->contentsRect().topLeft();
    return QPoint(0, 0);
}

void TWinControl::WMKeyDown(TMessage& Message) {
    TKeyCode key = static_cast<TKeyCode>(Message.WParam);
    // The key is passed by reference. A handler may replace it, and the new value goes back into
    // the message, or set it to 0, which ends the handling here.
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
    // As for key down: a handler that turns 'a' into 'A' makes the default handling find 'A' in
    // WParam.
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
    // The children are laid out for the new size before the base class handles the message.
    Realign();
    TControl::WMSize(Message);
}

// --- the rest of TControl's window-related behaviour ---

void TWinControl::CMFontChanged(TMessage& Message) {
    ApplyFontAndColor();
    // Each child is told so that it can follow its parent's font. This also happens without a
    // window, when ApplyFontAndColor returns at once.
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
    // A control without a window that becomes visible gets one now if its parent has one, and
    // CreateWnd then shows it.
    if (FHandle != nullptr) FHandle->setVisible(Visible());
    else if (Visible() && FParent != nullptr && FParent->HandleAllocated()) HandleNeeded();
    TControl::CMVisibleChanged(Message);
}

void TWinControl::CMCtl3DChanged(TMessage& Message) {
    for (TControl* c : FControls) c->ParentChanged();
    // The border is chosen only when the window is created, so a change needs a new window.
    // Without a window this does nothing.
    RecreateWnd();
    TControl::CMCtl3DChanged(Message);
}

}  // namespace vcl
