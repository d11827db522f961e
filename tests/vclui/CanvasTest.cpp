// Canvas drawing checked on the pixels of the image it drew on.
#include <QImage>
#include <gtest/gtest.h>

#include "vclui/Canvas.h"
#include "vclui/QtConvert_p.h"

using namespace vcl;

namespace {

// A canvas drawing on a white image of its own.
struct ImageCanvas {
    // Canvas draws on Image by address, so Image is declared first: it is built before the canvas
    // and outlives it.
    explicit ImageCanvas(int w = 40, int h = 30) : Image(w, h, QImage::Format_RGB32) {
        Image.fill(Qt::white);
        Canvas.BeginDraw(&Image);
    }
    // Ends the drawing before the pixel is read, so a test does its drawing on this canvas first.
    // Calling it again, or after Painted, only repeats EndDraw.
    TColor At(int x, int y) {
        Canvas.EndDraw();
        const TColor c = FromQColor(QColor(Image.pixel(x, y)));
        return c;
    }
    // The bounding box of the pixels that are not white, as a rectangle.
    TRect Painted() {
        Canvas.EndDraw();
        // Starts inside out so that the first painted pixel sets all four sides. If nothing was
        // painted it stays that way, with Left 40 and Right 0 at the default size.
        TRect r{Image.width(), Image.height(), 0, 0};
        for (int y = 0; y < Image.height(); ++y)
            for (int x = 0; x < Image.width(); ++x)
                if (Image.pixel(x, y) != qRgb(255, 255, 255)) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    // Right and Bottom are exclusive, as in Rect: a single pixel at (2, 3) gives
                    // (2, 3, 3, 4).
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    }
    QImage Image;
    TCanvas Canvas;
};

}  // namespace

TEST(Canvas, RectanglesCoverTheirLeftAndTopEdgesButNotTheirRightAndBottom) {
    ImageCanvas ic;
    ic.Canvas.Brush()->SetColor(clRed);
    ic.Canvas.FillRect(Rect(2, 3, 7, 9));
    EXPECT_EQ(ic.Painted(), Rect(2, 3, 7, 9));

    ImageCanvas frame;
    frame.Canvas.Brush()->SetColor(clBlue);
    frame.Canvas.FrameRect(Rect(5, 5, 15, 12));
    EXPECT_EQ(frame.Painted(), Rect(5, 5, 15, 12));
    EXPECT_EQ(frame.At(5, 5), clBlue);
    // The last column and row inside the rectangle, 15 - 1 and 12 - 1.
    EXPECT_EQ(frame.At(14, 11), clBlue);
    EXPECT_EQ(frame.At(6, 6), clWhite) << "a frame leaves the inside alone";

    ImageCanvas box;
    box.Canvas.Pen()->SetColor(clBlack);
    box.Canvas.Brush()->SetColor(clLime);
    box.Canvas.Rectangle(Rect(1, 1, 6, 6));
    EXPECT_EQ(box.Painted(), Rect(1, 1, 6, 6));
    // The pen's border lies inside the rectangle, so its last pixel is 5 and not 6.
    EXPECT_EQ(box.At(5, 5), clBlack);
    EXPECT_EQ(box.At(3, 3), clLime);
}

TEST(Canvas, LinesStopBeforeTheirEndPoint) {
    ImageCanvas ic;
    ic.Canvas.MoveTo(2, 4);
    ic.Canvas.LineTo(12, 4);
    // Columns 2 to 11 of row 4; column 12 stays white.
    EXPECT_EQ(ic.Painted(), Rect(2, 4, 12, 5));
    // The pen still moves to the end point that was not painted, so a following LineTo would begin
    // there.
    EXPECT_EQ(ic.Canvas.PenPos(), Point(12, 4));
}

TEST(Canvas, ExcludedRectangleIsNotPaintedUntilClippingIsRemoved) {
    ImageCanvas ic(20, 20);
    ic.Canvas.Brush()->SetColor(clRed);
    // Taking a hole out of the drawing area leaves more than one rectangle, hence COMPLEXREGION.
    EXPECT_EQ(ExcludeClipRect(ic.Canvas.Handle(), 5, 5, 10, 10), COMPLEXREGION);
    ic.Canvas.FillRect(Rect(0, 0, 20, 20));
    // Read straight from the image, because At would end the drawing and the canvas is used again
    // below.
    EXPECT_EQ(ic.Image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(ic.Image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(ic.Image.pixel(9, 9), qRgb(255, 255, 255));
    EXPECT_EQ(ic.Image.pixel(10, 9), qRgb(255, 0, 0));
    // ClipRect is the bounding box of the clipping, so a hole in the middle does not change it.
    EXPECT_EQ(ic.Canvas.ClipRect(), Rect(0, 0, 20, 20));

    // A null region removes the clipping, and the former hole can be painted again.
    EXPECT_EQ(SelectClipRgn(ic.Canvas.Handle(), nullptr), SIMPLEREGION);
    EXPECT_FALSE(ic.Canvas.Clipping());
    ic.Canvas.Brush()->SetColor(clBlue);
    ic.Canvas.FillRect(Rect(5, 5, 10, 10));
    EXPECT_EQ(ic.At(7, 7), clBlue);
}

TEST(Canvas, ClipRegionIntersectsAndLimitsTextRect) {
    ImageCanvas ic(40, 30);
    SelectClipRgn(ic.Canvas.Handle(), CreateRectRgn(0, 0, 20, 30));
    EXPECT_EQ(ic.Canvas.ClipRect(), Rect(0, 0, 20, 30));
    ic.Canvas.Brush()->SetColor(clYellow);
    // TextRect fills its whole rectangle with the brush, but never past the clipping.
    ic.Canvas.TextRect(Rect(10, 10, 30, 20), 10, 10, "");
    // The text is empty, so only the fill shows, cut from 30 to 20 on the right by the region.
    EXPECT_EQ(ic.Painted(), Rect(10, 10, 20, 20));
}

TEST(Canvas, TextIsDrawnWithinItsExtentAndClippedByTextRect) {
    ImageCanvas ic(120, 40);
    // With a clear brush no background is filled, so Painted measures the letters alone.
    ic.Canvas.Brush()->SetStyle(bsClear);
    ic.Canvas.Font()->SetColor(clBlack);
    ic.Canvas.Font()->SetSize(12);
    const TSize extent = ic.Canvas.TextExtent("Hello");
    // The clipped case below relies on this too: its rectangle is 10 pixels wide, so the text must
    // be wider for anything to be cut off.
    ASSERT_GT(extent.cx, 10);
    ASSERT_GT(extent.cy, 10);
    ic.Canvas.TextOut(5, 4, "Hello");
    const TRect inked = ic.Painted();
    ASSERT_FALSE(inked.IsEmpty());
    EXPECT_GE(inked.Left, 5);
    EXPECT_GE(inked.Top, 4);
    // One pixel beyond the extent is accepted on the right, none at the bottom.
    EXPECT_LE(inked.Right, 5 + extent.cx + 1);
    EXPECT_LE(inked.Bottom, 4 + extent.cy);

    ImageCanvas clipped(120, 40);
    clipped.Canvas.Brush()->SetStyle(bsClear);
    clipped.Canvas.Font()->SetSize(12);
    clipped.Canvas.TextRect(Rect(5, 4, 15, 40), 5, 4, "Hello");
    const TRect part = clipped.Painted();
    EXPECT_FALSE(part.IsEmpty());
    EXPECT_LE(part.Right, 15);
}

TEST(Canvas, PaletteSelectionIsRecordedAndGivenBack) {
    ImageCanvas ic;
    const HPALETTE mine = CreatePalette({{1, 2, 3, 0}, {4, 5, 6, 0}});
    HDC dc = ic.Canvas.Handle();
    // With no palette selected there is nothing to realize; with mine selected the result is its
    // number of entries, 2.
    EXPECT_EQ(RealizePalette(dc), 0u);
    const HPALETTE old = SelectPalette(dc, mine, false);
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(RealizePalette(dc), 2u);
    EXPECT_EQ(ic.Canvas.SelectedPalette(), mine);
    EXPECT_FALSE(ic.Canvas.PaletteInBackground());
    // Selecting the null handle returned earlier puts the canvas back to having no palette.
    EXPECT_EQ(SelectPalette(dc, old, true), mine);
    EXPECT_EQ(ic.Canvas.SelectedPalette(), nullptr);
    EXPECT_TRUE(ic.Canvas.PaletteInBackground());
    // The call that returned 0 counts as well.
    EXPECT_EQ(ic.Canvas.RealizeCount(), 2);
}

TEST(Canvas, DrawingWithoutADeviceRaises) {
    // BeginDraw is never called here, so there is no image behind the canvas and FillRect has to
    // throw.
    TCanvas canvas;
    EXPECT_FALSE(canvas.HandleAllocated());
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidGraphicOperation);
}
