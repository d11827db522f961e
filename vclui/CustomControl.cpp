// TCustomControl: a windowed control that paints itself on its canvas.
#include "vclui/Controls.h"

#include <QPainter>
#include <QWidget>
#include <utility>

#include "vclui/Canvas.h"

namespace vcl {

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TCanvas>()) {}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() { return FPaintCanvas != nullptr ? FPaintCanvas : FCanvas.get(); }

void TCustomControl::WMPaint(TMessage& Message) {
    HDC dc = WParamToDC(Message.WParam);
    if (dc != nullptr) {
        // Painting into someone else's device context: Paint draws there.
        TCanvas* const outer = std::exchange(FPaintCanvas, dc);
        struct Restore {
            TCanvas*& slot;
            TCanvas* value;
            ~Restore() { slot = value; }
        } restore{FPaintCanvas, outer};
        FCanvas->Font()->Assign(*Font());
        dc->SetFont(*Font());
        Paint();
        return;
    }
    if (!HandleAllocated()) return;
    QWidget* w = Handle();
    // The window's frame is Qt's to draw; the client area is ours.
    DefaultHandler(Message);
    const TRect client = ClientRect();
    const QPoint origin = ClientOrigin();
    struct EndDraw {
        TCanvas* canvas;
        ~EndDraw() { canvas->EndDraw(); }
    } end{FCanvas.get()};
    FCanvas->BeginDraw(w);
    QPainter& p = FCanvas->Painter();
    p.translate(origin);
    p.setClipRect(0, 0, client.Width(), client.Height());
    FCanvas->SetFont(*Font());
    // The control's palette, in the foreground while it has the focus.
    if (HPALETTE palette = GetPalette()) {
        FCanvas->SelectPalette(palette, !Focused());
        FCanvas->RealizePalette();
    }
    Paint();
}

}  // namespace vcl
