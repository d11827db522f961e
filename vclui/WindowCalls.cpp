/*
 * Delivers messages to window handles and asks Qt to repaint them. A widget carries its receiver's
 * address in a property, either a window procedure set here or the control stored by
 * BridgeChildWidget. SendMessage looks the receiver up on each call and invokes it directly, so
 * the result is ready on return.
 */
#include "vclui/WindowCalls.h"

#include <QVariant>
#include <QWidget>

#include "vclui/Controls.h"
#include "vclui/QtConvert_p.h"

namespace vcl {

namespace {

constexpr const char* kWindowProcedureProperty = "vclWindowProcedure";

}  // namespace

void SetWindowProcedure(HWND Window, TWindowProcedure* Procedure) {
    if (Window == nullptr) return;
    // Setting an invalid QVariant removes the property, so messages go to the control again, if
    // there is one.
    if (Procedure == nullptr) Window->setProperty(kWindowProcedureProperty, QVariant());
    else Window->setProperty(kWindowProcedureProperty, QVariant::fromValue(reinterpret_cast<quintptr>(Procedure)));
}

LRESULT SendMessage(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    if (Window == nullptr) return 0;
    // A window procedure takes precedence over the control when the widget has both.
    const QVariant procedure = Window->property(kWindowProcedureProperty);
    if (procedure.isValid())
        return reinterpret_cast<TWindowProcedure*>(procedure.value<quintptr>())->WindowProc(Msg, WParam, LParam);
    const QVariant control = Window->property(kControlProperty);
    if (control.isValid())
        return reinterpret_cast<TWinControl*>(control.value<quintptr>())->Perform(Msg, WParam, LParam);
    return 0;
}

bool RedrawWindow(HWND Window, const TRect* UpdateRect, const void*, UINT Flags) {
    if (Window == nullptr) return false;
    if (Flags & (RDW_INVALIDATE | RDW_ERASE | RDW_INTERNALPAINT)) {
        // The whole window when the frame is included or no rectangle is given.
        if (UpdateRect != nullptr && !(Flags & RDW_FRAME)) Window->update(ToQRect(*UpdateRect));
        else Window->update();
        // Editors paint in a viewport: mark their children too.
        for (QWidget* child : Window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible()) child->update();
    }
    // update() only schedules painting; repaint() paints before returning.
    if (Flags & (RDW_UPDATENOW | RDW_ERASENOW)) Window->repaint();
    return true;
}

}  // namespace vcl
