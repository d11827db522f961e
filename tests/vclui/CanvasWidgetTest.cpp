// A canvas drawing on a widget in its paint event, checked on the widget's grabbed image.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>

#include "vclui/Bitmap.h"
#include "vclui/Canvas.h"

using namespace vcl;

namespace {

class PaintedWidget : public QWidget {
public:
    std::function<void(TCanvas&)> OnPaint;

protected:
    void paintEvent(QPaintEvent*) override {
        TCanvas canvas;
        canvas.BeginDraw(this);
        if (OnPaint) OnPaint(canvas);
        canvas.EndDraw();
    }
};

}  // namespace

TEST(CanvasOnWidget, CentredPictureLargerThanTheWidgetIsClippedEvenlyAndFramed) {
    // 80 x 20 pixels whose red channel is three times the column.
    TBitmap picture;
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(80, 20);
    for (int x = 0; x < 80; ++x) {
        picture.Canvas()->Brush()->SetColor(RGB(static_cast<uint8_t>(3 * x), 0, 0));
        picture.Canvas()->FillRect(Rect(x, 0, x + 1, 20));
    }

    PaintedWidget widget;
    widget.resize(60, 40);
    widget.OnPaint = [&](TCanvas& canvas) {
        const TRect client = Rect(0, 0, 60, 40);
        TRect r;
        SetRect(r, 0, 0, picture.Width(), picture.Height());
        OffsetRect(r, (client.Width() - picture.Width()) / 2, (client.Height() - picture.Height()) / 2);
        canvas.StretchDraw(r, &picture);
        ExcludeClipRect(canvas.Handle(), r.Left, r.Top, r.Right, r.Bottom);
        canvas.Brush()->SetColor(clYellow);
        canvas.FillRect(client);
        SelectClipRgn(canvas.Handle(), nullptr);
        canvas.Brush()->SetColor(clWindowFrame);
        canvas.FrameRect(client);
    };
    const QImage grabbed = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), QSize(60, 40));
    // For a person to look at: VCLUI_GRAB_DIR=/some/dir keeps the grabbed image there.
    if (const char* dir = std::getenv("VCLUI_GRAB_DIR"))
        grabbed.scaled(240, 160).save(QString(dir) + "/centred-picture.png");
    // Ten columns cut off on each side; the picture occupies rows 10 to 29.
    EXPECT_EQ(grabbed.pixel(1, 15), qRgb(33, 0, 0));
    EXPECT_EQ(grabbed.pixel(58, 15), qRgb(204, 0, 0));
    EXPECT_EQ(grabbed.pixel(30, 10), qRgb(120, 0, 0));
    EXPECT_EQ(grabbed.pixel(30, 29), qRgb(120, 0, 0));
    EXPECT_EQ(grabbed.pixel(30, 9), qRgb(255, 255, 0));
    EXPECT_EQ(grabbed.pixel(30, 30), qRgb(255, 255, 0));
    // The frame is drawn over everything, clipping removed.
    EXPECT_EQ(grabbed.pixel(0, 15), qRgb(0, 0, 0));
    EXPECT_EQ(grabbed.pixel(59, 39), qRgb(0, 0, 0));
    EXPECT_EQ(grabbed.pixel(1, 1), qRgb(255, 255, 0));
}
