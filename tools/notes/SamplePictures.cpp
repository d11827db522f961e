/*
 * Paints six small scenes with Qt and returns the chosen one as a bitmap. SamplePicture makes the
 * image and its painter, picks one scene function by number and loads the finished image into the
 * bitmap. The scene functions share nothing but that painter: each covers the whole canvas with
 * its own background, then works from back to front, so the order of calls decides what hides
 * what. Pen and brush stay in force until replaced, so a shape takes whatever was set last.
 */
#include "SamplePictures.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace notes {

namespace {

// The backgrounds are sized by these, but most shapes use plain pixel numbers laid out for 144 by
// 108, so a new size would not scale the scenes.
constexpr int W = kPictureWidth;
constexpr int H = kPictureHeight;

void Loaf(QPainter& p) {
    p.fillRect(0, 0, W, H, QColor(0xF3, 0xE9, 0xD8));
    // The board.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA5, 0x76, 0x4A));
    p.drawRoundedRect(QRectF(8, 62, 128, 36), 6, 6);
    p.setPen(QPen(QColor(0x8A, 0x5E, 0x36), 1));
    for (int y = 70; y < 96; y += 7) p.drawLine(14, y, 130, y);
    // The loaf, with a crust that darkens to its edge and three cuts.
    QRadialGradient crust(QPointF(70, 50), 52);
    crust.setColorAt(0, QColor(0xE0, 0xA8, 0x5C));
    crust.setColorAt(1, QColor(0x8C, 0x4F, 0x1E));
    p.setPen(QPen(QColor(0x6E, 0x3B, 0x14), 2));
    p.setBrush(crust);
    p.drawEllipse(QRectF(22, 26, 100, 56));
    p.setPen(QPen(QColor(0xF6, 0xDD, 0xB0), 3, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: each
    // cut runs from 40 to 140 degrees, over the top of its box.
    for (int i = 0; i < 3; ++i) p.drawArc(QRectF(40 + i * 20, 36, 24, 34), 40 * 16, 100 * 16);
    // Flour dust.
    p.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
    // The remainders scatter the dots without a random source, so the picture comes out the same
    // each time. x stays within 30 to 119 and y within 34 to 63; dot 3 lands at (51, 43).
    for (int i = 0; i < 18; ++i) p.drawPoint(QPointF(30 + (i * 37) % 90, 34 + (i * 23) % 30));
}

void Coast(QPainter& p) {
    QLinearGradient sky(0, 0, 0, 64);
    sky.setColorAt(0, QColor(0x2E, 0x4A, 0x8C));
    sky.setColorAt(0.7, QColor(0xF0, 0x9A, 0x5B));
    sky.setColorAt(1, QColor(0xFB, 0xD3, 0x8A));
    p.fillRect(0, 0, W, 64, sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE4, 0x8C));
    p.drawEllipse(QPointF(98, 58), 13, 13);
    QLinearGradient sea(0, 60, 0, H);
    sea.setColorAt(0, QColor(0x2A, 0x6F, 0x97));
    sea.setColorAt(1, QColor(0x0E, 0x3B, 0x5C));
    // Painted after the sun, whose disc spans y 45 to 71, so everything of it below the horizon at
    // 60 is hidden.
    p.fillRect(0, 60, W, H - 60, sea);
    p.setPen(QPen(QColor(0xFF, 0xD9, 0x9A), 1.5));
    // The glints stay centred under the sun at x 98 and widen downwards, from 24 pixels at y 66 to
    // 44 at y 96.
    for (int i = 0; i < 6; ++i) p.drawLine(86 - i * 2, 66 + i * 6, 110 + i * 2, 66 + i * 6);
    // The cliff and the lighthouse on it.
    QPainterPath cliff;
    cliff.moveTo(0, 40);
    cliff.lineTo(30, 44);
    cliff.lineTo(44, 62);
    cliff.lineTo(52, H);
    cliff.lineTo(0, H);
    cliff.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3D, 0x5A, 0x2E));
    p.drawPath(cliff);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(14, 18, 8, 24));
    p.setBrush(QColor(0xC0, 0x39, 0x2B));
    p.drawRect(QRectF(14, 24, 8, 5));
    p.drawRect(QRectF(14, 34, 8, 4));
    p.setBrush(QColor(0xFF, 0xF3, 0xA0));
    p.drawRect(QRectF(13, 12, 10, 6));
    // A sailing boat.
    p.setBrush(QColor(0x40, 0x2A, 0x1A));
    p.drawPolygon(QPolygonF({QPointF(60, 80), QPointF(84, 80), QPointF(80, 86), QPointF(64, 86)}));
    p.setBrush(QColor(0xF5, 0xF5, 0xF0));
    p.drawPolygon(QPolygonF({QPointF(72, 52), QPointF(72, 78), QPointF(88, 78)}));
}

void Boxes(QPainter& p) {
    p.fillRect(0, 0, W, H, QColor(0xFA, 0xFA, 0xF7));
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans");
    // Pixels rather than points, so the labels keep their size against the boxes whatever
    // resolution the image reports.
    font.setPixelSize(9);
    p.setFont(font);
    // Leaves the pen black and the brush at the box's fill, so code after a call must set its own.
    auto box = [&](QRectF r, QColor fill, const char* label) {
        p.setPen(QPen(fill.darker(150), 1.5));
        p.setBrush(fill);
        p.drawRoundedRect(r, 4, 4);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, QString::fromUtf8(label));
    };
    for (int i = 0; i < 3; ++i) box(QRectF(8, 10 + i * 32, 44, 24), QColor(0xD6, 0xEA, 0xF8), "vol");
    box(QRectF(92, 34, 44, 40), QColor(0xD5, 0xF5, 0xE3), "cluster");
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
    for (int i = 0; i < 3; ++i) {
        // Starts at the right edge of a small box, at mid-height, and stops two pixels short of
        // the big one, whose middle is at y 54.
        const QPointF from(52, 22 + i * 32), to(90, 54);
        p.drawLine(from, to);
        // d is the unit vector along the line and n is perpendicular to it, so the arrowhead is 7
        // long and 6 wide at any slope. The middle line gives d = (1, 0) and the corners (90, 54),
        // (83, 57) and (83, 51). The ends lie 38 apart in x, so the length is not zero.
        const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF n(-d.y(), d.x());
        p.setBrush(QColor(0x55, 0x55, 0x55));
        p.drawPolygon(QPolygonF({to, to - d * 7 + n * 3, to - d * 7 - n * 3}));
    }
    p.setPen(QColor(0x1E, 0x84, 0x49));
    p.drawText(QRectF(88, 80, 52, 20), Qt::AlignCenter, QString::fromUtf8("\xE2\x9C\x93 verified"));
}

void Garden(QPainter& p) {
    p.fillRect(0, 0, W, H, QColor(0x8F, 0xB9, 0x6A));
    p.setPen(Qt::NoPen);
    const QColor soil(0x6B, 0x4A, 0x2F);
    for (int bed = 0; bed < 3; ++bed) {
        const QRectF r(8 + bed * 46, 10, 38, 88);
        p.setBrush(soil);
        p.drawRoundedRect(r, 3, 3);
        for (int row = 0; row < 5; ++row) {
            const qreal y = r.top() + 10 + row * 17;
            for (int col = 0; col < 3; ++col) {
                // The centre of one plant, from which its shapes are offset; the bed number
                // decides which kind is drawn.
                const QPointF c(r.left() + 8 + col * 11, y);
                if (bed == 0) {
                    p.setBrush(QColor(0x2E, 0x7D, 0x32));
                    p.drawEllipse(c, 4.5, 4.5);
                    p.setBrush(QColor(0xD3, 0x2F, 0x2F));
                    p.drawEllipse(c + QPointF(1.5, 1.5), 2.2, 2.2);
                } else if (bed == 1) {
                    p.setBrush(QColor(0x66, 0xBB, 0x6A));
                    p.drawPolygon(QPolygonF({c + QPointF(0, -6), c + QPointF(3, 3), c + QPointF(-3, 3)}));
                    p.setBrush(QColor(0xEF, 0x6C, 0x00));
                    p.drawEllipse(c + QPointF(0, 4), 1.8, 1.8);
                } else {
                    p.setBrush(QColor(0xA5, 0xD6, 0x7A));
                    p.drawEllipse(c, 5, 4);
                }
            }
        }
    }
}

void Chart(QPainter& p) {
    p.fillRect(0, 0, W, H, Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1));
    // The lines fall at 20, 34 and so on to 90; at the bars' scale one step of 14 pixels is worth
    // 480.
    for (int y = 20; y <= 90; y += 14) p.drawLine(18, y, 138, y);
    const int budget[] = {2400, 2400, 2400};
    const int spent[] = {2310, 2150, 1200};
    const QColor budgetColor(0xAE, 0xD6, 0xF1), spentColor(0x21, 0x61, 0x8C);
    for (int m = 0; m < 3; ++m) {
        const qreal x = 26 + m * 38;
        // 2400 fills the 70 pixels between the top grid line and the base, so 1200 gives 35; a
        // larger amount would rise above the grid. Dividing by 2400.0 keeps the fraction that
        // integer division would drop.
        const qreal hb = budget[m] / 2400.0 * 70, hs = spent[m] / 2400.0 * 70;
        p.setPen(Qt::NoPen);
        p.setBrush(budgetColor);
        p.drawRect(QRectF(x, 90 - hb, 13, hb));
        p.setBrush(m == 2 ? spentColor.lighter(160) : spentColor);
        p.drawRect(QRectF(x + 14, 90 - hs, 13, hs));
    }
    p.setPen(QPen(QColor(0x44, 0x44, 0x44), 1));
    // Drawn after the bars so that the base line stays visible across their feet.
    p.drawLine(18, 90, 138, 90);
    QFont font("DejaVu Sans");
    font.setPixelSize(9);
    p.setFont(font);
    const char* months[] = {"Apr", "May", "Jun"};
    for (int m = 0; m < 3; ++m) p.drawText(QRectF(22 + m * 38, 92, 36, 12), Qt::AlignCenter, months[m]);
}

void House(QPainter& p) {
    QLinearGradient sky(0, 0, 0, H);
    sky.setColorAt(0, QColor(0xB3, 0xC7, 0xD6));
    sky.setColorAt(1, QColor(0xE8, 0xEE, 0xF2));
    p.fillRect(0, 0, W, H, sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRect(0, 92, W, H - 92);
    // The house.
    p.setBrush(QColor(0xC8, 0x7F, 0x5A));
    p.drawRect(QRectF(30, 50, 64, 44));
    p.setBrush(QColor(0x5D, 0x40, 0x37));
    p.drawPolygon(QPolygonF({QPointF(24, 52), QPointF(62, 22), QPointF(100, 52)}));
    // Still in the roof's colour; its foot at y 42 lies inside the roof, so the two merge without
    // a gap.
    p.drawRect(QRectF(76, 26, 8, 16));
    p.setBrush(QColor(0xFF, 0xE0, 0x82));
    p.drawRect(QRectF(38, 58, 14, 12));
    p.setBrush(QColor(0x90, 0xA4, 0xAE));
    p.drawRect(QRectF(70, 58, 14, 12));
    p.setBrush(QColor(0x4E, 0x34, 0x2E));
    p.drawRect(QRectF(54, 72, 12, 22));
    // A thermometer showing cold.
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x37, 0x47, 0x4F), 1.5));
    p.drawRoundedRect(QRectF(114, 16, 10, 62), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1E, 0x88, 0xE5));
    // Covers the lower end of the tube, and the column drawn next runs down into it.
    p.drawEllipse(QPointF(119, 80), 8, 8);
    p.drawRect(QRectF(117, 58, 4, 20));
    p.setPen(QPen(QColor(0x37, 0x47, 0x4F), 1));
    for (int y = 24; y < 74; y += 8) p.drawLine(124, y, 128, y);
}

}  // namespace

std::unique_ptr<vcl::TBitmap> SamplePicture(int No) {
    QImage image(W, H, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // In C++ the remainder of a negative number is negative, hence the second step: -1 gives
        // -1, then 5, the house; 7 gives 1, the coast.
        switch (((No % 6) + 6) % 6) {
            case 0: Loaf(p); break;
            case 1: Coast(p); break;
            case 2: Boxes(p); break;
            case 3: Garden(p); break;
            case 4: Chart(p); break;
            default: House(p); break;
        }
    }
    auto bitmap = std::make_unique<vcl::TBitmap>();
    bitmap->FromImage(image);
    bitmap->SetPixelFormat(vcl::pf24bit);
    return bitmap;
}

}  // namespace notes
