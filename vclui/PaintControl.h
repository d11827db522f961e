// A hidden window of a standard class that a control uses to paint copies of itself.
#pragma once

#include <memory>
#include <string>

#include "vcl/Exceptions.h"
#include "vclui/Export.h"
#include "vclui/Messages.h"

class QPlainTextEdit;

namespace vcl {

class TWinControl;
class TEditWindowProcedure;

// The window is created on first use with the owner's font, colour and client size,
// inside the owner's window but never shown. It answers WM_SETTEXT, WM_GETTEXT,
// WM_ERASEBKGND and WM_PAINT; the last two draw into the device context in WParam.
// The class "EDIT" is a multi-line editor that wraps its lines as the owner does.
class VCLUI_API TPaintControl : public TObject {
public:
    TPaintControl(TWinControl* AOwner, const std::string& ClassName);
    ~TPaintControl() override;
    TPaintControl(const TPaintControl&) = delete;
    TPaintControl& operator=(const TPaintControl&) = delete;

    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    // Destroys the window; the next Handle makes a new one with the owner's present
    // font and size.
    void DestroyHandle();
    TWinControl* Owner() const { return FOwner; }
    const std::string& ClassName() const { return FClassName; }

private:
    TWinControl* FOwner;
    std::string FClassName;
    QPlainTextEdit* FHandle = nullptr;
    std::unique_ptr<TEditWindowProcedure> FProcedure;
};

}  // namespace vcl
