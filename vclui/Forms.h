// Forms, the application object and the screen.
//
// Application owns the link to Qt's application object: it turns Qt's focus changes into
// CM_EXIT for the control that had the focus and CM_ENTER for the one that gets it, and
// it receives every exception that a handler raised while Qt was calling us.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vclui/Controls.h"
#include "vclui/Export.h"

class QObject;

namespace vcl {

class VCLUI_API TCustomForm : public TWinControl {
public:
    VCL_CLASS_INFO
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    std::string Caption() { return Text(); }
    void SetCaption(const std::string& Value) { SetText(Value); }

    // The control that has (or, before the form is shown, will get) the focus.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* Control);

    // Shows the form and makes it the active window.
    void ShowForm();
    void Close();
    // Frees the form once the events in progress are over, so a handler of the form or
    // of one of its controls may call it. The form must be one that nothing else frees
    // (owned by its owner component or by nobody).
    void Release();
    // Focuses the active control, or the first control that can take the focus.
    void FocusFirst();
    // Focuses the control after (or before) Current in tab order, wrapping around;
    // with CheckTabStop only controls with TabStop set.
    void SelectNext(TWinControl* Current, bool GoForward, bool CheckTabStop);
    TWinControl* FindNextControl(TWinControl* Current, bool GoForward, bool CheckTabStop) const;

protected:
    void CreateParams(TCreateParams& Params) override;
    QWidget* CreateWindowHandle(const TCreateParams& Params) override;
    void CMVisibleChanged(TMessage& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TScreen;
    TWinControl* FActiveControl = nullptr;
    std::unique_ptr<QObject> FReleaseToken;  // a pending Release is dropped with it
};

class VCLUI_API TForm : public TCustomForm {
public:
    VCL_CLASS_INFO
    using TCustomForm::TCustomForm;
};

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;

class VCLUI_API TApplication : public TObject {
public:
    TApplication();
    ~TApplication() override;

    // Creates Qt's application object when the program has none, and connects to it.
    void Initialize();
    // Runs the event loop until the main form closes or Terminate is called.
    void Run();
    void ProcessMessages();
    void Terminate();

    TCustomForm* MainForm() const { return FMainForm; }
    void SetMainForm(TCustomForm* Form) { FMainForm = Form; }

    // Called inside a catch block: gives the exception in flight to OnException, or shows
    // it in a message box.
    void HandleException(TObject* Sender);
    void ShowException(const Exception& E);

    TExceptionEvent OnException;

private:
    TCustomForm* FMainForm = nullptr;
    QObject* FConnection = nullptr;  // owned by Qt's application object
};

class VCLUI_API TScreen : public TObject {
public:
    // The form that holds the focus, and the control in it that has it (the one that
    // was last sent CM_ENTER).
    TCustomForm* ActiveForm() const;
    TWinControl* ActiveControl() const { return FActiveControl; }

    int FormCount() const { return static_cast<int>(FForms.size()); }
    TCustomForm* Forms(int Index) const { return FForms.at(static_cast<size_t>(Index)); }

    // Qt moved the focus from one widget to another.
    void FocusChanged(QWidget* Old, QWidget* Now);
    // SetFocus asks here first: while a control handles CM_EXIT, focusing it again keeps
    // the focus with it. Returns true when the request was taken care of.
    bool FocusRequested(TWinControl* Control);
    void ControlDestroyed(TControl* Control, bool HandleOnly = false);

private:
    friend class TCustomForm;
    std::vector<TCustomForm*> FForms;
    TWinControl* FActiveControl = nullptr;
    TWinControl* FExiting = nullptr;
    bool FKeepFocus = false;
};

extern VCLUI_API TApplication* Application;
extern VCLUI_API TScreen* Screen;

// Hands the exception being handled (inside a catch block) to Application.
VCLUI_API void HandleCurrentException(TObject* Sender);

}  // namespace vcl
