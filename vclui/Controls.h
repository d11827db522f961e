// Controls: TControl, TWinControl and TCustomControl.
//
// A windowed control owns a Qt widget, its window, created on demand. Everything that
// happens to the window arrives as a numbered message: Qt events are turned into messages
// and go through WndProc to the handler for that message, and so do messages that code
// sends with Perform or SendMessage. A handler that does not call the inherited one ends
// the message there; the base handler (DefaultHandler) lets the window do its own work:
// Qt's handling for an event that came from Qt, the equivalent call for a message sent by
// code. An exception thrown by a handler never leaves a Qt event handler: it goes to
// Application->HandleException.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vcl/Component.h"
#include "vclui/DrawingTools.h"
#include "vclui/Export.h"
#include "vclui/Graphics.h"
#include "vclui/GraphicsTypes.h"
#include "vclui/Keys.h"
#include "vclui/Messages.h"

class QContextMenuEvent;
class QEvent;
class QPoint;
class QKeyEvent;
class QWidget;

namespace vcl {

class TCanvas;
class TWinControl;
class TCustomForm;
class TControlWidgetBridge;

// The widget property that names the control a widget belongs to.
inline constexpr const char* kControlProperty = "vclControl";

// A control or request that makes no sense in the present state.
class VCLUI_API EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A window that cannot take what it is given (an editor and a document too large for it).
class VCLUI_API EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
// The edges of its parent's client area that a control keeps its distance to when the
// parent is resized. Anchored left and right (or top and bottom) it stretches; anchored
// to neither side of a direction it keeps its place relative to the middle.
enum TAnchorKind : uint8_t { akLeft = 0x01, akTop = 0x02, akRight = 0x04, akBottom = 0x08 };
using TAnchors = uint8_t;
constexpr TAnchors kDefaultAnchors = akLeft | akTop;
enum TDragMode : uint8_t { dmManual, dmAutomatic };
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };
enum TBorderStyle : uint8_t { bsNone, bsSingle };
// How a control wants the input method: imDisable turns it off for the control; the others
// are left to the desktop's input method.
enum TImeMode : uint8_t {
    imDisable,
    imClose,
    imOpen,
    imDontCare,
    imSAlpha,
    imAlpha,
    imHira,
    imSKata,
    imKata,
    imChinese,
    imSHanguel,
    imHanguel
};
using TCursor = int16_t;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;

// What a control is: set once by its class.
enum TControlStyleFlag : uint32_t {
    csAcceptsControls = 0x0001,
    csCaptureMouse = 0x0002,
    csDesignInteractive = 0x0004,
    csClickEvents = 0x0008,
    csFramed = 0x0010,
    csSetCaption = 0x0020,
    csOpaque = 0x0040,
    csDoubleClicks = 0x0080,
    csFixedWidth = 0x0100,
    csFixedHeight = 0x0200,
    csNoDesignVisible = 0x0400,
    csReplicatable = 0x0800,  // may be painted as a copy for other records
    csNoStdEvents = 0x1000,
};
using TControlStyle = uint32_t;

// What a control is doing now.
enum TControlStateFlag : uint32_t {
    csLButtonDown = 0x0001,
    csClicked = 0x0002,
    csPalette = 0x0004,
    csReadingState = 0x0008,
    csAlignmentNeeded = 0x0010,
    csFocusing = 0x0020,
    csCreating = 0x0040,
    csPaintCopy = 0x0080,  // painted into another canvas for another record
    csCustomPaint = 0x0100,
    csDestroyingHandle = 0x0200,
};
using TControlState = uint32_t;

// Whether the platform draws controls in the new style (3-D client edges). Always so here.
VCLUI_API bool NewStyleControls();

using TKeyEvent = std::function<void(TObject* Sender, TKeyCode& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, TKeyChar& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TDragOverEvent =
    std::function<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;

class VCLUI_API TControl : public TComponent {
public:
    VCL_CLASS_INFO
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    // Form files: a control is stored inside its parent's block.
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* AParent) override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
    void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
    void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
    void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    virtual TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }
    int ClientWidth() const { return ClientRect().Width(); }
    int ClientHeight() const { return ClientRect().Height(); }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all its parents up to a form.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font() { return &FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value) { FCursor = Value; }
    // The pop-up menu component shown on a right click (any component that offers one).
    TComponent* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent* Value);
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }

    // The control's text (a caption or an editor's contents), through WM_GETTEXT/WM_SETTEXT.
    std::string Text();
    void SetText(const std::string& Value);

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState Value) { FControlState = Value; }

    // Sends a message to the control itself and returns its result.
    LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);
    // Every message enters here; the default dispatches it to its handler.
    virtual void WndProc(TMessage& Message);
    // Reached by handlers that call their inherited handling down to the bottom.
    virtual void DefaultHandler(TMessage& Message);

    // The palette the control's colours need, or null; selected into the canvas before
    // the control paints.
    virtual HPALETTE GetPalette() { return nullptr; }

    virtual void Invalidate();
    // Paints at once whatever is invalid.
    virtual void Update();
    void Repaint();
    void Refresh() { Repaint(); }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;
    TStartDragEvent OnStartDrag;

protected:
    // Sends a message to the handler for its number; unknown numbers go to DefaultHandler.
    virtual void Dispatch(TMessage& Message);

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);

    // Message handlers. Each one's base calls the inherited handling.
    virtual void WMLButtonDown(TMessage& Message);
    virtual void WMLButtonUp(TMessage& Message);
    virtual void WMLButtonDblClk(TMessage& Message);
    virtual void WMRButtonDown(TMessage& Message);
    virtual void WMRButtonUp(TMessage& Message);
    virtual void WMMouseMove(TMessage& Message);
    virtual void WMWindowPosChanged(TMessage& Message);
    virtual void WMSize(TMessage& Message);
    virtual void CMTextChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMCtl3DChanged(TMessage& Message);

    // The colour, font, 3-D look and hints a control takes from its parent.
    virtual void ParentChanged();
    // The window did not take a text given to SetText.
    virtual void TextRefused();
    void FontChanged(TObject* Sender);

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    std::string FText;  // the text of a control without a window to hold it

private:
    void MouseMessage(TMessage& Message, TMouseButton Button, bool Down, bool Double);
    // Remembers the bounds given and the parent's client size they were given for.
    void KeepAnchorBase();
    // Places the control for its parent's present client size by its anchors.
    void ApplyAnchors();

    TAlign FAlign = alNone;
    TAnchors FAnchors = kDefaultAnchors;
    TRect FAnchorBounds{};
    TSize FAnchorParentSize{};
    bool FAnchoring = false;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = clWindow;
    bool FParentColor = false;
    TFont FFont;
    bool FParentFont = true;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    bool FShowHint = false;
    bool FParentShowHint = true;
    std::string FHint;
    TCursor FCursor = crDefault;
    TComponent* FPopupMenu = nullptr;
    TDragMode FDragMode = dmManual;
    TCursor FDragCursor = crDrag;
    TControlStyle FControlStyle = csCaptureMouse | csClickEvents | csSetCaption | csDoubleClicks;
    TControlState FControlState = 0;
    bool FChangingFont = false;
    bool FFontChanged = false;

    friend class TWinControl;
};

// What a windowed control asks of the window system when its window is created.
struct VCLUI_API TCreateParams {
    std::string Caption;
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    std::string WinClassName;
    uint32_t WindowClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
};

class VCLUI_API TWinControl : public TControl {
public:
    VCL_CLASS_INFO
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    // Form files: the child controls owned by root are stored in this control's block.
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    // Where controls read into this control's block are placed (this control, or a
    // part of it that holds the children).
    virtual TWinControl* ChildContainer() { return this; }

    // The window, created on first use (the parent's first).
    HWND Handle();
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();
    // Destroys the window; the next use creates it again with fresh parameters.
    void RecreateWnd();
    void DestroyHandle();
    // The creation parameters of the present window (valid while HandleAllocated).
    const TCreateParams& WindowParams() const { return FParams; }

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const;

    TImeMode ImeMode() const { return FImeMode; }
    void SetImeMode(TImeMode Value);
    const std::string& ImeName() const { return FImeName; }
    void SetImeName(const std::string& Value) { FImeName = Value; }

    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool Value);
    // Position among the parent's tab stops; -1 reads as "last" when set.
    int TabOrder() const;
    void SetTabOrder(int Value);

    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();

    TRect ClientRect() const override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Invalidate() override;
    void Update() override;

    // Paints the control and its children into DC with the top-left corner at (X, Y),
    // the way the window would paint itself: background, contents, then the children.
    void PaintTo(HDC DC, int X, int Y);

    // This control's windowed children and theirs, in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& List) const;

    // Lays out the aligned children.
    void Realign();

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Translates one Qt event of the window (or of a part of it, Part) into messages.
    // Returns true when the event was handled completely and Qt must not see it.
    bool QtEvent(QWidget* Part, QEvent* Event);

protected:
    virtual void CreateParams(TCreateParams& Params);
    // Creates the window with Params; the default is a plain widget that this control
    // paints (with a frame for the border styles).
    virtual QWidget* CreateWindowHandle(const TCreateParams& Params);
    virtual void CreateWnd();
    virtual void DestroyWnd();
    // After the window exists: copies the control's state (font, colours, ...) into it.
    virtual void InitializeWindow();
    // Called by the base when the font or colour the window shows has changed.
    virtual void ApplyFontAndColor();

    // Keys. KeyDown and KeyPress are called before the window handles a key; setting the
    // key to 0 drops it.
    virtual void KeyDown(TKeyCode& Key, TShiftState Shift);
    virtual void KeyUp(TKeyCode& Key, TShiftState Shift);
    virtual void KeyPress(TKeyChar& Key);
    // Whether Tab is typed into the control rather than moving the focus.
    virtual bool WantTabs() const { return false; }

    virtual void DoEnter();
    virtual void DoExit();

    void Dispatch(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    // The window's own handling of a message sent by code (not from a Qt event):
    // text, painting into a device context, clipboard messages. Returns false for
    // messages the window ignores.
    virtual bool DefaultWindowProc(TMessage& Message);

    virtual void WMKeyDown(TMessage& Message);
    virtual void WMKeyUp(TMessage& Message);
    virtual void WMChar(TMessage& Message);
    virtual void WMPaint(TMessage& Message);
    virtual void WMEraseBkgnd(TMessage& Message);
    virtual void WMSetText(TMessage& Message);
    virtual void WMCut(TMessage& Message);
    virtual void WMCopy(TMessage& Message);
    virtual void WMPaste(TMessage& Message);
    virtual void CMEnter(TMessage& Message);
    virtual void CMExit(TMessage& Message);
    virtual void CMGetDataLink(TMessage& Message);
    void WMSize(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMCtl3DChanged(TMessage& Message) override;

    // The part of the window that shows the client area (the window itself, or the
    // viewport of a scrolling editor).
    virtual QWidget* ClientWidget() const;
    // Where the client area starts in the window.
    QPoint ClientOrigin() const;
    // The window's own key handling for a key that KeyDown and KeyPress let through;
    // returns true when it handled the key instead of Qt.
    virtual bool WindowKey(QKeyEvent* Event);
    // The window's own context menu, asked for by the user; returns true when the
    // control showed one instead of Qt.
    virtual bool WindowContextMenu(QContextMenuEvent* Event);

    // Children that lie in this control's client area (parts of a composite window
    // such as a scroll area's viewport) report their events through QtEvent too.
    void BridgeChildWidget(QWidget* Widget);

    // While a Qt event is being turned into messages: whether some handler let the
    // window do its own work (DefaultHandler was reached).
    bool FPassToWindow = false;

private:
    friend class TControl;
    friend class TApplication;
    void InsertControl(TControl* Control);
    void RemoveControl(TControl* Control);
    void CreateChildHandles();
    void PlaceWindow();
    bool DispatchKey(QWidget* Part, QEvent* Event);
    bool DispatchInputMethod(QWidget* Part, QEvent* Event);
    // Sends a message made from a Qt event; true when Qt should still handle the event.
    bool DispatchFromQt(TMessage& Message);
    void SetComponentStateDestroying();

    HWND FHandle = nullptr;
    TCreateParams FParams;
    std::unique_ptr<TControlWidgetBridge> FBridge;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    TMessage* FQtMessage = nullptr;  // the message made from the Qt event in progress
    bool FForwarding = false;        // a replaced event is on its way to the window
    bool FFrameOnly = false;         // PaintTo has Qt draw the frame alone
    bool FTabStop = false;
    bool FAligning = false;
    TImeMode FImeMode = imDontCare;
    std::string FImeName;
    bool FDestroying = false;
};

// A windowed control that paints itself on its canvas.
class VCLUI_API TCustomControl : public TWinControl {
public:
    VCL_CLASS_INFO
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    // The canvas to paint on: the window while Paint runs, or the device context the
    // control is being painted into.
    TCanvas* Canvas();

protected:
    virtual void Paint() {}
    void WMPaint(TMessage& Message) override;

private:
    std::unique_ptr<TCanvas> FCanvas;
    TCanvas* FPaintCanvas = nullptr;
};

// The form that holds a control, or nullptr.
VCLUI_API TCustomForm* GetParentForm(TControl* Control);

// The control whose window is Widget or holds it, or nullptr.
VCLUI_API TWinControl* FindControl(HWND Widget);

}  // namespace vcl
