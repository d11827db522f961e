// TWinControl's side of the Qt event bridge: Qt's key, mouse, input-method and geometry
// events become the control's messages.
#include "vclui/Controls.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVariant>
#include <QWidget>
#include <utility>

#include "vclui/ControlBridge_p.h"
#include "vclui/Forms.h"

namespace vcl {

// The control's address goes into a widget property as an integer, which is how SendMessage finds
// the control from a bare window handle. The property holds no ownership, so the control must
// outlive the widget or the stored address goes stale.
void TWinControl::BridgeChildWidget(QWidget* Widget) {
    Widget->setProperty(kControlProperty, QVariant::fromValue(reinterpret_cast<quintptr>(this)));
    Widget->installEventFilter(FBridge.get());
}

// Returns true when Qt should still carry out the event. Callers negate this, because their own
// true means the event is used up.
bool TWinControl::DispatchFromQt(TMessage& Message) {
    // The message may reach DefaultHandler deep inside overridden handlers; only that
    // record (not messages the handlers send on their own) lets Qt do its part.
    TMessage* const outerMessage = std::exchange(FQtMessage, &Message);
    // The flag starts false, so a handler that swallows the message simply leaves it that way. The
    // previous values are kept because a handler can cause another Qt event, which enters here
    // again before the outer message is finished.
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
    // The result is read before restore's destructor puts the outer call's flag back.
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

// Turns one Qt key event into WM_KEYDOWN plus a WM_CHAR for each typed character, or into
// WM_KEYUP. True means the event goes no further; false leaves it to Qt.
bool TWinControl::DispatchKey(QWidget* Part, QEvent* Event) {
    auto* key = static_cast<QKeyEvent*>(Event);
    const unsigned modifiers = key->modifiers().toInt();
    // The key messages below carry no modifiers, so the shift state has to be recorded before they
    // are dispatched.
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
    // A key without a virtual key code sends no WM_KEYDOWN and counts as passed, so its characters
    // still go through.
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
        // Tab is used up even if KeyDown dropped it; the focus then stays where it is and no tab
        // character is typed.
        return true;
    }

    // The characters the key types, each offered to KeyPress.
    std::u32string typed;
    // A control character below 32 replaces the key's text. Otherwise the text is taken without
    // control characters and 127.
    const TKeyChar special = KeyCharFromQt(key->key(), modifiers, key->text().toStdU32String());
    if (special != 0 && special < 32) typed.push_back(special);
    else
        for (char32_t c : key->text().toStdU32String())
            if (c >= 32 && c != 127) typed.push_back(c);
    // Nothing was typed, so there is no WM_CHAR to send: a dropped key ends here, and a passed one
    // goes to WindowKey.
    if (typed.empty()) return !downPassed || WindowKey(key);

    std::u32string kept;
    for (char32_t c : typed) {
        TMessage ch{WM_CHAR, c, 0, 0};
        // A character is lost either when its message does not pass or when a handler sets WParam
        // to 0. Any other value left in WParam takes the character's place.
        if (!DispatchFromQt(ch)) continue;
        if (ch.WParam != 0) kept.push_back(static_cast<char32_t>(ch.WParam));
    }
    // The original event is reused only if nothing changed. If KeyDown dropped the key but "a"
    // survived KeyPress, the code goes on and sends "a" with Key_unknown, so the text arrives
    // without the key's command.
    if (downPassed && kept == typed) return WindowKey(key);
    if (kept.empty()) return true;
    // A handler replaced the character: the window sees the new one instead.
    const bool control = kept.size() == 1 && kept[0] < 32;
    const int qtKey = control ? QtKeyForChar(kept[0]) : Qt::Key_unknown;
    const QString text = control ? QString(QChar(static_cast<char16_t>(kept[0]))) : QString::fromStdU32String(kept);
    QKeyEvent replaced(QEvent::KeyPress, qtKey, key->modifiers() & ~Qt::ControlModifier, text);
    // sendEvent comes back through QtEvent before it returns. The flag makes QtEvent let the
    // substitute through; without it the characters would be offered to KeyPress a second time.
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
    // An event that only updates the composition commits no text, so Qt handles it untouched.
    if (typed.empty()) return false;
    std::u32string kept;
    for (char32_t c : typed) {
        TMessage ch{WM_CHAR, c, 0, 0};
        if (!DispatchFromQt(ch)) continue;
        if (ch.WParam != 0) kept.push_back(static_cast<char32_t>(ch.WParam));
    }
    if (kept == typed) return false;
    // Only the commit string changes. The event is sent even if every character was dropped, so
    // the widget still gets the new preedit text and replacement range.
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
            // Part may be a nested child, so the point goes up to the window and then down to the
            // client widget. With Part at (10, 20), a click at (5, 5) is (15, 25) in the window; a
            // client at (2, 2) makes it (13, 23).
            const QPoint inWindow = Part->mapTo(FHandle, mouse->position().toPoint());
            QWidget* client = ClientWidget();
            const QPoint inClient =
                client != nullptr && client != FHandle ? client->mapFrom(FHandle, inWindow) : inWindow;
            WPARAM keys = 0;
            // On a release, Qt's buttons() no longer includes the button that went up, so
            // WM_LBUTTONUP comes without MK_LBUTTON.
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
                // The size fields are updated before the messages go out, so handlers already see
                // the new size. WM_SIZE carries the client size, not the outer one.
                FWidth = FHandle->width();
                FHeight = FHandle->height();
                TMessage size{WM_SIZE, 0, MakeLParam(ClientWidth(), ClientHeight()), 0};
                DispatchFromQt(size);
                TMessage pos{WM_WINDOWPOSCHANGED, 0, 0, 0};
                DispatchFromQt(pos);
            }
            // The resize has already happened, so the handlers' result is ignored and Qt always
            // continues.
            return false;
        case QEvent::Move:
            if (Part == FHandle && !FHandle->isWindow()) {
                // Qt's position is relative to the parent widget, while FLeft and FTop count from
                // the parent's client origin: x 15 with an origin of 5 gives FLeft 10.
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

}  // namespace vcl
