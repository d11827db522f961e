// The window system's calls on window handles: sending a message, redrawing.
#pragma once

#include "vclui/Export.h"
#include "vclui/GraphicsTypes.h"
#include "vclui/Messages.h"

namespace vcl {

// A window that is not a control (TPaintControl's editor) answers messages here.
class VCLUI_API TWindowProcedure {
public:
    virtual ~TWindowProcedure() = default;
    virtual LRESULT WindowProc(UINT Msg, WPARAM WParam, LPARAM LParam) = 0;
};

// Gives Window a window procedure; null removes it. The caller keeps Procedure alive
// as long as the window lives or until it is removed.
VCLUI_API void SetWindowProcedure(HWND Window, TWindowProcedure* Procedure);

// Delivers a message to the window's control or window procedure and returns the result;
// 0 for a window that has neither.
VCLUI_API LRESULT SendMessage(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
// The same with the message text in the system's single-byte form.
inline LRESULT SendMessageA(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return SendMessage(Window, Msg, WParam, LParam);
}

// Marks the window (or UpdateRect in it) for painting; RDW_INVALIDATE asks for it,
// RDW_ERASE has the background drawn again, RDW_FRAME includes the border, RDW_UPDATENOW
// paints before returning. Returns false for a null window.
VCLUI_API bool RedrawWindow(HWND Window, const TRect* UpdateRect, const void* UpdateRegion, UINT Flags);

}  // namespace vcl
