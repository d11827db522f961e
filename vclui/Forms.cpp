/*
 * Runs a program's forms on top of Qt: their windows, the message loop, the reporting of
 * exceptions and the record of which control has the focus. A form's constructor initialises the
 * application and enters the form in the screen's list; its destructor takes it out. Qt's
 * focusChanged signal reaches TScreen::FocusChanged, which sends CM_EXIT and CM_ENTER and updates
 * the active control of the screen and the form. Exceptions raised there end in HandleException,
 * which passes them to OnException or shows a message box.
 */
#include "vclui/Forms.h"

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "vclui/Dialogs.h"

namespace vcl {

namespace {

TApplication gApplication;
TScreen gScreen;

}  // namespace

TApplication* Application = &gApplication;
TScreen* Screen = &gScreen;

// Call this from a catch block; elsewhere there is no current exception and nothing is reported.
void HandleCurrentException(TObject* Sender) { Application->HandleException(Sender); }

// ---------------------------------------------------------------------------------------
// TCustomForm

TCustomForm::TCustomForm(TComponent* AOwner) : TWinControl(AOwner) {
    // Qt needs its application object before the first widget is made.
    Application->Initialize();
    SetVisible(false);
    SetColor(clBtnFace);
    SetBounds(0, 0, 320, 240);
    Screen->FForms.push_back(this);
}

TCustomForm::~TCustomForm() {
    Screen->FForms.erase(std::remove(Screen->FForms.begin(), Screen->FForms.end(), this), Screen->FForms.end());
    if (Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TCustomForm::CreateParams(TCreateParams& Params) {
    TWinControl::CreateParams(Params);
    Params.Style &= ~WS_CHILD;
    Params.WndParent = nullptr;
    Params.WinClassName = "TForm";
}

QWidget* TCustomForm::CreateWindowHandle(const TCreateParams&) {
    auto* window = new QFrame(nullptr);
    window->setWindowTitle(QString::fromStdString(FText));
    window->setFocusPolicy(Qt::NoFocus);
    return window;
}

// In a visible window this only moves the focus, and FActiveControl follows when Qt reports the
// change to TScreen::FocusChanged. Otherwise the control is just recorded, for FocusFirst to use
// when the form is shown.
void TCustomForm::SetActiveControl(TWinControl* Control) {
    if (Control == FActiveControl) return;
    if (Control != nullptr && GetParentForm(Control) != this)
        throw EInvalidOperation("The active control must be a control of the form");
    if (Control != nullptr && HandleAllocated() && Handle()->isVisible()) {
        Control->SetFocus();
        return;
    }
    FActiveControl = Control;
    if (Control != nullptr) Control->FreeNotification(this);
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
    TWinControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FActiveControl) FActiveControl = nullptr;
}

void TCustomForm::ShowForm() {
    SetVisible(true);
    QWidget* window = Handle();
    window->show();
    window->activateWindow();
    FocusFirst();
}

void TCustomForm::Close() { SetVisible(false); }

// The deletion waits for the event loop, so a handler of the form can call this and still return
// into it. The token is the context of the queued call: if the form is destroyed sooner, the token
// goes with it and Qt drops the call.
void TCustomForm::Release() {
    if (FReleaseToken != nullptr) return;  // already on its way
    FReleaseToken = std::make_unique<QObject>();
    QMetaObject::invokeMethod(
        FReleaseToken.get(), [this] { delete this; }, Qt::QueuedConnection);
}

void TCustomForm::FocusFirst() {
    if (!HandleAllocated()) return;
    if (FActiveControl != nullptr && FActiveControl->CanFocus()) {
        FActiveControl->SetFocus();
        return;
    }
    if (TWinControl* first = FindNextControl(nullptr, true, true)) first->SetFocus();
}

TWinControl* TCustomForm::FindNextControl(TWinControl* Current, bool GoForward, bool CheckTabStop) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty()) return nullptr;
    const auto n = static_cast<std::ptrdiff_t>(list.size());
    std::ptrdiff_t at = std::find(list.begin(), list.end(), Current) - list.begin();
    // A Current that is null or not in the list starts just outside it, so the first step lands on
    // the first control, or on the last when going backward.
    if (at == n) at = GoForward ? -1 : n;
    for (std::ptrdiff_t step = 1; step <= n; ++step) {
        // Adding n keeps the index from going negative: with three controls, one step back from 0
        // gives (-1 + 3) % 3 = 2.
        const std::ptrdiff_t i = ((GoForward ? at + step : at - step) % n + n) % n;
        TWinControl* c = list[static_cast<size_t>(i)];
        if (c == Current) break;
        if ((!CheckTabStop || c->TabStop()) && c->CanFocus()) return c;
    }
    return nullptr;
}

void TCustomForm::SelectNext(TWinControl* Current, bool GoForward, bool CheckTabStop) {
    if (TWinControl* next = FindNextControl(Current, GoForward, CheckTabStop)) next->SetFocus();
}

void TCustomForm::CMVisibleChanged(TMessage& Message) {
    if (Visible()) HandleNeeded();
    TWinControl::CMVisibleChanged(Message);
}

// ---------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

void TApplication::Initialize() {
    if (QCoreApplication::instance() == nullptr) {
        // A program that did not make Qt's application object gets one for its life.
        static int argc = 1;
        // Static, because QApplication keeps references to argc and argv for its whole life.
        static char name[] = "brevix";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    // Each form calls Initialize, and a second connection would report focus changes twice. The
    // connection object dies with Qt's application object and then clears FConnection, so a later
    // application is connected anew.
    if (FConnection != nullptr) return;
    auto* connection = new QObject(QCoreApplication::instance());
    QObject::connect(qApp, &QApplication::focusChanged, connection, [](QWidget* old, QWidget* now) {
        try {
            Screen->FocusChanged(old, now);
        } catch (...) {
            HandleCurrentException(nullptr);
        }
    });
    QObject::connect(connection, &QObject::destroyed, [this] { FConnection = nullptr; });
    FConnection = connection;
}

void TApplication::Run() {
    Initialize();
    if (FMainForm != nullptr) FMainForm->ShowForm();
    QApplication::exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::Terminate() { QCoreApplication::quit(); }

// Rethrowing sorts the exception by type; what is not an Exception is wrapped in one, so
// OnException has a single type to handle.
void TApplication::HandleException(TObject* Sender) {
    const std::exception_ptr current = std::current_exception();
    if (!current) return;
    try {
        std::rethrow_exception(current);
    } catch (const Exception& e) {
        if (OnException) OnException(Sender, e);
        else ShowException(e);
    } catch (const std::exception& e) {
        const Exception wrapped(e.what());
        if (OnException) OnException(Sender, wrapped);
        else ShowException(wrapped);
    } catch (...) {
        const Exception wrapped("Unknown exception");
        if (OnException) OnException(Sender, wrapped);
        else ShowException(wrapped);
    }
}

void TApplication::ShowException(const Exception& E) {
    std::string text = E.Message();
    // "File not found" becomes "File not found."; a text ending in a full stop, a blank or a
    // control character stays as it is.
    if (!text.empty() && text.back() > ' ' && text.back() != '.') text += '.';
    ShowMessageBox(mkError, text);
}

// ---------------------------------------------------------------------------------------
// TScreen

TCustomForm* TScreen::ActiveForm() const {
    if (FActiveControl != nullptr) return GetParentForm(FActiveControl);
    if (QCoreApplication::instance() == nullptr) return nullptr;
    return dynamic_cast<TCustomForm*>(FindControl(QApplication::activeWindow()));
}

void TScreen::FocusChanged(QWidget*, QWidget* Now) {
    // The focus leaving every window (another program became active) is not a change
    // of the control that holds it.
    if (Now == nullptr) return;
    TWinControl* target = FindControl(Now);
    // A form in design state is being laid out: where the focus lands is no choice of the
    // user's, and its ActiveControl stays the one its file names.
    if (target != nullptr && target->HasState(csDesigning)) return;
    if (dynamic_cast<TCustomForm*>(target) != nullptr) target = nullptr;
    // This also ends the nested call when the focus is put back below: the leaving control is
    // still the active one and gets no CM_EXIT or CM_ENTER.
    if (target == FActiveControl) return;

    if (TWinControl* leaving = FActiveControl; leaving != nullptr) {
        // While FExiting is set, FocusRequested only notes the leaving control's wish to keep the
        // focus, and it is carried out after the handler returns or raises.
        FExiting = leaving;
        FKeepFocus = false;
        try {
            leaving->Perform(CM_EXIT, 0, 0);
        } catch (...) {
            FExiting = nullptr;
            if (FKeepFocus && leaving->HandleAllocated()) {
                // The handler took the focus back before raising: the new control never
                // becomes active.
                leaving->Handle()->setFocus(Qt::OtherFocusReason);
                HandleCurrentException(leaving);
                return;
            }
            // Cleared before the report, since a message box can move the focus and enter this
            // method again; the control then gets no second CM_EXIT. The change to the new control
            // goes on afterwards.
            FActiveControl = nullptr;
            HandleCurrentException(leaving);
        }
        FExiting = nullptr;
        // If the handler destroyed the leaving control, ControlDestroyed has cleared
        // FActiveControl and the pointer is not used.
        if (FKeepFocus && FActiveControl == leaving) {
            leaving->Handle()->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    FActiveControl = target;
    if (target == nullptr) return;
    if (TCustomForm* form = GetParentForm(target)) {
        form->FActiveControl = target;
        target->FreeNotification(form);
    }
    target->Perform(CM_ENTER, 0, 0);
}

bool TScreen::FocusRequested(TWinControl* Control) {
    if (FExiting == nullptr || Control != FExiting) return false;
    FKeepFocus = true;
    return true;
}

void TScreen::ControlDestroyed(TControl* Control, bool HandleOnly) {
    // Only the window goes and the control lives on, so the pointers to it stay.
    if (HandleOnly) return;
    if (FActiveControl == Control) FActiveControl = nullptr;
    if (FExiting == Control) FExiting = nullptr;
}

}  // namespace vcl
