/*
 * Turns other graphics into bitmaps and deals with transparency held in 32-bit pixels. Conversion
 * prefers a direct copy, then the graphic's own image, and paints on a canvas only as a last
 * resort, since that loses transparency. FlattenBitmap does not consult HasAlpha, so telling real
 * transparency from unused fourth bytes is left to the caller.
 */
#include "vclui/GraphicBitmaps.h"

#include <QPainter>

#include "vclui/Bitmap.h"
#include "vclui/Icon.h"
#include "vclui/RasterImage.h"
#include "vclui/QtConvert_p.h"

namespace vcl {

void GraphicToBitmap(const TGraphic& Graphic, TBitmap& Bitmap) {
    if (const auto* bitmap = dynamic_cast<const TBitmap*>(&Graphic)) {
        Bitmap.Assign(*bitmap);
        return;
    }
    if (Graphic.Empty() || Graphic.Width() <= 0 || Graphic.Height() <= 0) {
        Bitmap.FromImage(QImage());
        return;
    }
    if (const auto* icon = dynamic_cast<const TIcon*>(&Graphic)) {
        Bitmap.FromImage(icon->Image());
        return;
    }
    if (const auto* image = dynamic_cast<const TRasterImage*>(&Graphic)) {
        Bitmap.FromImage(image->Image());
        return;
    }
    // The drawing goes to a local bitmap first, so Bitmap keeps its old content if a step throws.
    // White shows wherever the graphic paints nothing.
    TBitmap drawn;
    drawn.SetPixelFormat(pf24bit);
    drawn.SetSize(Graphic.Width(), Graphic.Height());
    TCanvas& canvas = *drawn.Canvas();
    canvas.Brush()->SetColor(clWhite);
    canvas.FillRect(Rect(0, 0, Graphic.Width(), Graphic.Height()));
    canvas.Draw(0, 0, &Graphic);
    Bitmap.Assign(drawn);
}

bool HasAlpha(const TBitmap& Bitmap) {
    if (Bitmap.Empty() || Bitmap.PixelFormat() != pf32bit) return false;
    const QImage& pixels = Bitmap.StoredPixels();
    if (pixels.format() != QImage::Format_ARGB32) return false;
    // One non-zero fourth byte settles the answer; only a bitmap with none is scanned to the end.
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            if (qAlpha(row[x]) != 0) return true;
    }
    return false;
}

void FlattenBitmap(const TBitmap& Bitmap, TColor Background, TBitmap& Flat) {
    if (Bitmap.Empty()) {
        Flat.FromImage(QImage());
        return;
    }
    QImage out(Bitmap.Width(), Bitmap.Height(), QImage::Format_RGB32);
    if (out.isNull()) throw EInvalidGraphicOperation("Not enough memory for the bitmap");
    out.fill(ToQColor(Background));
    {
        // The block ends the painter before out is handed to Flat.
        QPainter painter(&out);
        painter.drawImage(0, 0, Bitmap.StoredPixels());
    }
    Flat.FromImage(out);
}

}  // namespace vcl
