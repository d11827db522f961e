/*
 * Draws lines, rectangles, text and graphics through a QPainter that is open on one device at a
 * time. BeginDraw opens it and EndDraw closes it; drawing methods get it from Painter, which calls
 * CreateHandle when none is open. Drawing is bracketed by Changing and Changed so that an owner
 * can react. The clipping region is kept in FClip, where null means no clipping, and ApplyClip
 * copies it to the painter after each change.
 */
#include "vclui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <QString>

#include "vclui/QtConvert_p.h"

namespace vcl {

QFont ToQFont(const TFont& Font) {
    QFont font(QString::fromStdString(Font.Name()));
    const int h = Font.Height();
    // A positive height includes the internal leading; Qt's pixel size does not, so take
    // off the usual fifth.
    font.setPixelSize(h < 0 ? -h : std::max(1, h - h / 5));
    font.setBold((Font.Style() & fsBold) != 0);
    font.setItalic((Font.Style() & fsItalic) != 0);
    font.setUnderline((Font.Style() & fsUnderline) != 0);
    font.setStrikeOut((Font.Style() & fsStrikeOut) != 0);
    return font;
}

namespace {

QPen ToQPen(const TPen& Pen) {
    if (Pen.Style() == psClear) return QPen(Qt::NoPen);
    QPen pen(ToQColor(Pen.Color()));
    pen.setWidth(Pen.Width());
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    switch (Pen.Style()) {
        case psDash: pen.setStyle(Qt::DashLine); break;
        case psDot: pen.setStyle(Qt::DotLine); break;
        case psDashDot: pen.setStyle(Qt::DashDotLine); break;
        case psDashDotDot: pen.setStyle(Qt::DashDotDotLine); break;
        default: pen.setStyle(Qt::SolidLine); break;
    }
    return pen;
}

QBrush ToQBrush(const TBrush& Brush) {
    static constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush,         Qt::HorPattern,
                                                 Qt::VerPattern,   Qt::FDiagPattern,    Qt::BDiagPattern,
                                                 Qt::CrossPattern, Qt::DiagCrossPattern};
    // The style's numeric value is the index, so the order of kStyles must follow the brush style
    // enumeration.
    return QBrush(ToQColor(Brush.Color()), kStyles[Brush.Style()]);
}

QRect QtRect(int Left, int Top, int Right, int Bottom) { return ToQRect(TRect{Left, Top, Right, Bottom}); }

}  // namespace

HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom) {
    return std::make_shared<const TRegion>(TRect{Left, Top, Right, Bottom});
}

TCanvas::TCanvas() = default;

TCanvas::~TCanvas() { EndDraw(); }

// A null device just leaves the canvas closed. The new painter is stored only once begin has
// succeeded, so a failure leaves no half-open state. Clipping and palette start afresh for each
// device.
void TCanvas::BeginDraw(QPaintDevice* Device) {
    EndDraw();
    if (Device == nullptr) return;
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(Device)) throw EInvalidGraphicOperation("Canvas does not allow drawing");
    FDevice = Device;
    FPainter = std::move(painter);
    FClip.reset();
    FPalette.reset();
    FPaletteBackground = false;
}

// The painter is ended before the device pointer is dropped, since it must not outlive the
// device's use. Calling this with nothing open does no harm.
void TCanvas::EndDraw() {
    if (FPainter) FPainter->end();
    FPainter.reset();
    FDevice = nullptr;
    FClip.reset();
}

bool TCanvas::HandleAllocated() const { return FPainter != nullptr; }

// The canvas serves as its own device context; Painter is called first so that the handle has an
// open painter behind it or the call raises.
HDC TCanvas::Handle() {
    Painter();
    return this;
}

// CreateHandle has to open a painter through BeginDraw; if there is still none afterwards, drawing
// is refused with an exception.
QPainter& TCanvas::Painter() {
    if (!FPainter) CreateHandle();
    if (!FPainter) throw EInvalidGraphicOperation("Canvas does not allow drawing");
    return *FPainter;
}

void TCanvas::Changing() {
    if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
    if (OnChange) OnChange(this);
}

void TCanvas::MoveTo(int X, int Y) { FPenPos = TPoint{X, Y}; }

void TCanvas::LineTo(int X, int Y) {
    QPainter& p = Painter();
    Changing();
    p.setPen(ToQPen(FPen));
    // The end point is not drawn: stop one pixel short along the major axis.
    const int dx = X - FPenPos.X;
    const int dy = Y - FPenPos.Y;
    const int steps = std::max(std::abs(dx), std::abs(dy));
    if (steps > 0 && FPen.Style() != psClear) {
        if (FPen.Width() <= 1 && FPen.Style() == psSolid) {
            // From (0,0) to (4,2) there are 4 steps, giving (0,0), (1,1), (2,1) and (3,2). Leaving
            // out (4,2) lets the next line start there without painting it twice.
            for (int i = 0; i < steps; ++i) {
                const int x = FPenPos.X + static_cast<int>(std::lround(static_cast<double>(dx) * i / steps));
                const int y = FPenPos.Y + static_cast<int>(std::lround(static_cast<double>(dy) * i / steps));
                p.fillRect(x, y, 1, 1, ToQColor(FPen.Color()));
            }
        } else {
            p.drawLine(FPenPos.X, FPenPos.Y, X, Y);
        }
    }
    // The pen moves even when nothing was drawn, as with a clear pen or a line of no length.
    FPenPos = TPoint{X, Y};
    Changed();
}

void TCanvas::FillRect(const TRect& Rect) {
    // Asked for before the empty test, so a canvas that cannot draw raises even for an empty
    // rectangle, and before OnChanging is called.
    QPainter& p = Painter();
    if (Rect.IsEmpty()) return;
    Changing();
    p.fillRect(ToQRect(Rect), ToQBrush(FBrush));
    Changed();
}

void TCanvas::FrameRect(const TRect& Rect) {
    QPainter& p = Painter();
    if (Rect.IsEmpty()) return;
    Changing();
    const QBrush brush = ToQBrush(FBrush);
    p.fillRect(QtRect(Rect.Left, Rect.Top, Rect.Right, Rect.Top + 1), brush);
    p.fillRect(QtRect(Rect.Left, Rect.Bottom - 1, Rect.Right, Rect.Bottom), brush);
    // The side strips leave out the top and bottom rows, so the corners are not filled twice.
    p.fillRect(QtRect(Rect.Left, Rect.Top + 1, Rect.Left + 1, Rect.Bottom - 1), brush);
    p.fillRect(QtRect(Rect.Right - 1, Rect.Top + 1, Rect.Right, Rect.Bottom - 1), brush);
    Changed();
}

void TCanvas::Rectangle(const TRect& Rect) {
    QPainter& p = Painter();
    if (Rect.IsEmpty()) return;
    Changing();
    const int w = FPen.Style() == psClear ? 0 : std::max(1, FPen.Width());
    if (FBrush.Style() != bsClear) p.fillRect(ToQRect(Rect), ToQBrush(FBrush));
    if (w > 0) {
        const QColor c = ToQColor(FPen.Color());
        // The border grows inwards and is limited by the shorter side: a pen of 5 on a 3 x 10
        // rectangle uses 3, so no strip leaves the rectangle.
        const int inner = std::min(w, std::min(Rect.Width(), Rect.Height()));
        p.fillRect(QtRect(Rect.Left, Rect.Top, Rect.Right, Rect.Top + inner), c);
        p.fillRect(QtRect(Rect.Left, Rect.Bottom - inner, Rect.Right, Rect.Bottom), c);
        p.fillRect(QtRect(Rect.Left, Rect.Top, Rect.Left + inner, Rect.Bottom), c);
        p.fillRect(QtRect(Rect.Right - inner, Rect.Top, Rect.Right, Rect.Bottom), c);
    }
    Changed();
}

void TCanvas::Draw(int X, int Y, const TGraphic* Graphic) {
    if (Graphic == nullptr || Graphic->Empty()) return;
    StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& Rect, const TGraphic* Graphic) {
    if (Graphic == nullptr || Graphic->Empty()) return;
    // Called only to make sure a painter is open before the graphic draws itself.
    Painter();
    Changing();
    Graphic->Draw(*this, Rect);
    Changed();
}

// Must run before DrawTextAt and before direct use of FPainter, as it both opens the painter and
// sets the font and text colour.
void TCanvas::PrepareText() {
    QPainter& p = Painter();
    p.setFont(ToQFont(FFont));
    p.setPen(ToQColor(FFont.Color()));
}

void TCanvas::DrawTextAt(int X, int Y, const std::string& Text) {
    QPainter& p = *FPainter;
    const QFontMetrics metrics(p.font(), FDevice);
    // Qt places text by its baseline, while Y here is the top of the line, hence the added ascent.
    p.drawText(X, Y + metrics.ascent(), QString::fromStdString(Text));
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
    PrepareText();
    Changing();
    if (FBrush.Style() != bsClear) {
        const TSize size = TextExtent(Text);
        FPainter->fillRect(QRect(X, Y, size.cx, size.cy), ToQColor(FBrush.Color()));
    }
    DrawTextAt(X, Y, Text);
    // The pen ends at the right edge of the text: X = 10 with an advance of 30 leaves it at 40,
    // ready for more text on the line.
    FPenPos = TPoint{X + TextExtent(Text).cx, Y};
    Changed();
}

void TCanvas::TextRect(const TRect& Rect, int X, int Y, const std::string& Text) {
    PrepareText();
    Changing();
    QPainter& p = *FPainter;
    // The narrower clip is set on the painter alone; FClip stays as it was, and restore brings the
    // painter back in line with it.
    p.save();
    // Within the present clipping region, never outside it.
    const QRegion limit = FClip ? *FClip : DeviceRegion();
    p.setClipRegion(limit.intersected(ToQRect(Rect)));
    if (FBrush.Style() != bsClear && !Rect.IsEmpty()) p.fillRect(ToQRect(Rect), ToQColor(FBrush.Color()));
    DrawTextAt(X, Y, Text);
    p.restore();
    Changed();
}

TSize TCanvas::TextExtent(const std::string& Text) {
    const QFont font = ToQFont(FFont);
    const QFontMetrics metrics(font, FDevice);
    return TSize{metrics.horizontalAdvance(QString::fromStdString(Text)), metrics.height()};
}

TColor TCanvas::Pixel(int X, int Y) {
    Painter();
    // Only an image can be read back. Other devices, and points outside the image, give clNone.
    auto* image = dynamic_cast<QImage*>(FDevice);
    if (image == nullptr || !image->rect().contains(X, Y)) return clNone;
    return FromQColor(QColor(image->pixel(X, Y)));
}

void TCanvas::SetPixel(int X, int Y, TColor Color) {
    QPainter& p = Painter();
    Changing();
    p.fillRect(X, Y, 1, 1, ToQColor(Color));
    Changed();
}

QRegion TCanvas::DeviceRegion() const {
    if (FDevice == nullptr) return QRegion();
    return QRegion(0, 0, FDevice->width(), FDevice->height());
}

TRegionKind TCanvas::ClipKind() const {
    const QRegion r = FClip ? *FClip : DeviceRegion();
    if (r.isEmpty()) return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Clipping is switched off when FClip is null. An empty FClip is different: it lets nothing be
// drawn.
void TCanvas::ApplyClip() {
    if (!FPainter) return;
    if (FClip) FPainter->setClipRegion(*FClip);
    else FPainter->setClipping(false);
}

TRect TCanvas::ClipRect() {
    Painter();
    return FromQRect((FClip ? *FClip : DeviceRegion()).boundingRect());
}

bool TCanvas::Clipping() const { return FClip != nullptr; }

// With no clip set, the whole device is the starting area. Cutting (2,2,5,5) out of a 10 x 10
// device leaves several rectangles, so the result is COMPLEXREGION.
TRegionKind TCanvas::ExcludeClipRect(int Left, int Top, int Right, int Bottom) {
    Painter();
    const QRegion base = FClip ? *FClip : DeviceRegion();
    FClip = std::make_unique<QRegion>(base.subtracted(QtRect(Left, Top, Right, Bottom)));
    ApplyClip();
    return ClipKind();
}

TRegionKind TCanvas::IntersectClipRect(int Left, int Top, int Right, int Bottom) {
    Painter();
    const QRegion base = FClip ? *FClip : DeviceRegion();
    // Areas that do not meet leave an empty region, not a null FClip, so drawing stays blocked and
    // the result is NULLREGION.
    FClip = std::make_unique<QRegion>(base.intersected(QtRect(Left, Top, Right, Bottom)));
    ApplyClip();
    return ClipKind();
}

TRegionKind TCanvas::SelectClipRgn(const HRGN& Region) {
    Painter();
    // The region's bounds are copied, so the caller's handle need not be kept. A null region
    // removes clipping.
    if (Region) FClip = std::make_unique<QRegion>(ToQRect(Region->Bounds()));
    else FClip.reset();
    ApplyClip();
    return ClipKind();
}

// Returns the palette selected before, which lets a caller put it back afterwards.
HPALETTE TCanvas::SelectPalette(const HPALETTE& Palette, bool ForceBackground) {
    HPALETTE previous = FPalette;
    FPalette = Palette;
    FPaletteBackground = ForceBackground;
    return previous;
}

// Maps no colours; it counts the call and reports the size of the selected palette, or 0 without
// one.
unsigned TCanvas::RealizePalette() {
    ++FRealizeCount;
    return FPalette ? static_cast<unsigned>(FPalette->Entries.size()) : 0;
}

}  // namespace vcl
