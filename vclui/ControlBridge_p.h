// The event filter that hands a control's Qt events to the control as messages.
#pragma once

#include <QObject>
#include "vclui/Export.h"

namespace vcl {

class TWinControl;

// Installed on a control's widget (and on the parts of it that receive input). Every
// event goes through TWinControl::QtEvent; an exception from a handler is handed to
// Application->HandleException and never reaches Qt.
class VCLUI_API TControlWidgetBridge : public QObject {
public:
    explicit TControlWidgetBridge(TWinControl* Control) : FControl(Control) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TWinControl* FControl;
};

}  // namespace vcl
