#include "vclui/ControlBridge_p.h"

#include <QWidget>

#include "vclui/Controls.h"
#include "vclui/Forms.h"

namespace vcl {

bool TControlWidgetBridge::eventFilter(QObject* Watched, QEvent* Event) {
    auto* widget = qobject_cast<QWidget*>(Watched);
    if (widget == nullptr) return false;
    try {
        return FControl->QtEvent(widget, Event);
    } catch (...) {
        HandleCurrentException(FControl);
        return true;  // the event is over: whatever raised, the window does not carry on
    }
}

}  // namespace vcl
