// A canvas: drawing with a font, a pen and a brush on a bitmap or on a control.
//
// A canvas draws through a QPainter on a paint device: a bitmap's image (TBitmap gives
// its canvas one on demand) or a control's widget while the control paints (the control
// calls BeginDraw and EndDraw around its painting). Rectangles exclude their right and
// bottom edges.
//
// Clipping and palettes follow the window system's calls: ExcludeClipRect narrows the
// clipping region, SelectClipRgn replaces or removes it, SelectPalette and RealizePalette
// select a palette into the canvas. This display is true colour, so a selected palette
// changes no pixel; the canvas records it for callers and tests to see.
#pragma once

#include <memory>
#include <string>

#include "vclui/DrawingTools.h"
#include "vclui/Export.h"
#include "vclui/Graphics.h"
#include "vclui/GraphicsTypes.h"

class QPaintDevice;
class QPainter;
class QRegion;

namespace vcl {

class TCanvas;

// The canvas itself stands for the window system's device context.
using HDC = TCanvas*;

// A clipping region; null stands for none. CreateRectRgn makes one.
class TRegion;
using HRGN = std::shared_ptr<const TRegion>;

// Results of the clipping calls.
enum TRegionKind : int { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };

class VCLUI_API TCanvas : public TObject {
public:
    TCanvas();
    ~TCanvas() override;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // Starts drawing on Device (a widget in its paint event, an image, ...); ends any
    // drawing that was going on. The clipping region starts empty (no clipping) and
    // no palette is selected.
    void BeginDraw(QPaintDevice* Device);
    // Ends drawing; the device is left as drawn.
    void EndDraw();
    // True while the canvas has a device to draw on.
    bool HandleAllocated() const;
    HDC Handle();
    // The painter in use; attaches a device first when the canvas can (a bitmap's).
    // Raises EInvalidGraphicOperation when there is nothing to draw on.
    QPainter& Painter();

    TFont* Font() { return &FFont; }
    TPen* Pen() { return &FPen; }
    TBrush* Brush() { return &FBrush; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    void SetPen(const TPen& Value) { FPen.Assign(Value); }
    void SetBrush(const TBrush& Value) { FBrush.Assign(Value); }

    TPoint PenPos() const { return FPenPos; }
    void MoveTo(int X, int Y);
    // A line with the pen from the pen position up to, not including, (X, Y).
    void LineTo(int X, int Y);

    void FillRect(const TRect& Rect);
    // A one-pixel frame with the brush, inside Rect.
    void FrameRect(const TRect& Rect);
    // The outline with the pen and the inside with the brush.
    void Rectangle(const TRect& Rect);
    void Draw(int X, int Y, const TGraphic* Graphic);
    void StretchDraw(const TRect& Rect, const TGraphic* Graphic);
    // Text whose top-left corner is (X, Y), in the font's colour; the brush, unless
    // clear, fills the text's cell first.
    void TextOut(int X, int Y, const std::string& Text);
    // Text at (X, Y) clipped to Rect; the brush, unless clear, fills all of Rect first.
    void TextRect(const TRect& Rect, int X, int Y, const std::string& Text);
    TSize TextExtent(const std::string& Text);
    int TextWidth(const std::string& Text) { return TextExtent(Text).cx; }
    int TextHeight(const std::string& Text) { return TextExtent(Text).cy; }

    TColor Pixel(int X, int Y);
    void SetPixel(int X, int Y, TColor Color);

    // The bounds of what can be drawn: the clipping region's, else the device's.
    TRect ClipRect();
    // Removes Rect from the clipping region (from the whole device when none is set).
    TRegionKind ExcludeClipRect(int Left, int Top, int Right, int Bottom);
    // Clips to Rect within the present clipping region.
    TRegionKind IntersectClipRect(int Left, int Top, int Right, int Bottom);
    // A copy of Region becomes the clipping region; null removes clipping.
    TRegionKind SelectClipRgn(const HRGN& Region);
    bool Clipping() const;

    // Selects Palette (null selects none) and returns the one selected before.
    HPALETTE SelectPalette(const HPALETTE& Palette, bool ForceBackground);
    // Maps the selected palette; returns the number of entries mapped (0 without one).
    unsigned RealizePalette();
    HPALETTE SelectedPalette() const { return FPalette; }
    bool PaletteInBackground() const { return FPaletteBackground; }
    int RealizeCount() const { return FRealizeCount; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    // Called when drawing is asked for while no device is attached; a canvas that owns
    // its device (a bitmap's) attaches it here with BeginDraw.
    virtual void CreateHandle() {}
    // Before and after every drawing operation.
    void Changing();
    void Changed();

private:
    void ApplyClip();
    QRegion DeviceRegion() const;
    TRegionKind ClipKind() const;
    void PrepareText();
    void DrawTextAt(int X, int Y, const std::string& Text);

    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    TPoint FPenPos;
    QPaintDevice* FDevice = nullptr;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<QRegion> FClip;  // null: no clipping
    HPALETTE FPalette;
    bool FPaletteBackground = false;
    int FRealizeCount = 0;
};

// A region for SelectClipRgn.
class VCLUI_API TRegion {
public:
    explicit TRegion(const TRect& Rect) : FRect(Rect) {}
    const TRect& Bounds() const { return FRect; }

private:
    TRect FRect;
};

VCLUI_API HRGN CreateRectRgn(int Left, int Top, int Right, int Bottom);

// The window system's calls on a device context, for code written against them.
inline TRegionKind ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
    return DC->ExcludeClipRect(Left, Top, Right, Bottom);
}
inline TRegionKind SelectClipRgn(HDC DC, const HRGN& Region) { return DC->SelectClipRgn(Region); }
inline HPALETTE SelectPalette(HDC DC, const HPALETTE& Palette, bool ForceBackground) {
    return DC->SelectPalette(Palette, ForceBackground);
}
inline unsigned RealizePalette(HDC DC) { return DC->RealizePalette(); }

}  // namespace vcl
