// TBitmap: an image in memory with a pixel format, read from and written to the Windows
// bitmap file image, drawn on through its canvas.
#pragma once

#include <memory>
#include <string>

#include <QImage>

#include "vcl/Modules.h"
#include "vclui/BitmapFormat.h"
#include "vclui/Canvas.h"
#include "vclui/Export.h"
#include "vclui/Graphics.h"

namespace vcl {

class VCLUI_API TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    VCL_CLASS_INFO
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TBitmap>(); }
    // Copies another bitmap: pixels, pixel format, colour table and stored header values.
    // Other sources fill the bitmap themselves (a picture, the clipboard, a field) or
    // raise EConvertError.
    void Assign(const TPersistent& Source) override;

    int Width() const override { return FDib.Pixels.width(); }
    int Height() const override { return FDib.Pixels.height(); }
    void SetWidth(int Value) override { SetSize(Value, Height()); }
    void SetHeight(int Value) override { SetSize(Width(), Value); }
    // Keeps the pixels that still fit; new pixels are 0 (black, or colour index 0).
    void SetSize(int Width, int Height);
    bool Empty() const override { return FDib.Pixels.isNull(); }

    TPixelFormat PixelFormat() const { return FDib.PixelFormat; }
    // Converts the pixels: to fewer colours through the nearest colours of a palette (the
    // image's own colours when they fit, else a standard palette), to more exactly.
    void SetPixelFormat(TPixelFormat Value);

    // The colour table of an indexed bitmap as a palette; null for the other formats
    // unless one was set, and always null while IgnorePalette is on.
    HPALETTE Palette() const override;
    // An indexed bitmap takes the palette as its colour table (up to the format's size).
    void SetPalette(HPALETTE Value) override;
    bool IgnorePalette() const { return FIgnorePalette; }
    void SetIgnorePalette(bool Value);

    // A canvas that draws on the bitmap's pixels (indexed bitmaps map what is drawn to
    // the nearest colours of their table).
    TCanvas* Canvas();

    // The Windows bitmap file image. Loading from a stream with no bytes left gives an
    // empty bitmap; an empty bitmap saves as nothing.
    void LoadFromStream(TStream& Stream) override;
    void SaveToStream(TStream& Stream) const override;
    // A bitmap resource of Instance: the image without its file header, as resources of
    // type "BITMAP" hold it. Raises EResNotFound when there is no such resource.
    void LoadFromResourceName(HMODULE Instance, const std::string& ResName);

    // The pixels as Qt sees them (RGB32), for drawing and for the clipboard.
    QImage ToImage() const;
    // Takes Qt's image as a true-colour bitmap (32 bits when it has transparency, else 24).
    void FromImage(const QImage& Image);
    // The stored form of the pixels: Indexed8 with the padded colour table for indexed
    // formats, else RGB32 or ARGB32.
    const QImage& StoredPixels() const;
    const TDibData& Dib() const;

    // Images larger than this are refused on loading (see kDefaultMaxBitmapPixels).
    static int64_t MaxPixels;

protected:
    void Draw(TCanvas& Canvas, const TRect& Rect) const override;

private:
    class TBitmapCanvas;
    friend class TBitmapCanvas;
    // The device the canvas draws on; for an indexed bitmap an RGB32 copy of its pixels.
    QImage* DrawingImage();
    // Ends drawing and takes what was drawn into the stored pixels.
    void FinishDrawing() const;
    void CanvasChanged();
    void SetDib(TDibData Dib);

    mutable TDibData FDib;
    mutable QImage FDrawImage;       // the RGB32 copy an indexed bitmap is drawn on
    HPALETTE FPalette;               // set for a true-colour bitmap
    mutable HPALETTE FTablePalette;  // the colour table as a palette, made on demand
    bool FIgnorePalette = false;
    std::unique_ptr<TBitmapCanvas> FCanvas;
};

}  // namespace vcl
