// Conversions between the drawing values of this layer and Qt's.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include "vclui/DrawingTools.h"
#include "vclui/Export.h"
#include "vclui/GraphicsTypes.h"

namespace vcl {

inline QColor ToQColor(TColor Color) {
    const TColor c = ColorToRGB(Color);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

inline TColor FromQColor(const QColor& Color) {
    return RGB(static_cast<uint8_t>(Color.red()), static_cast<uint8_t>(Color.green()),
               static_cast<uint8_t>(Color.blue()));
}

// The rectangle covers the same pixels: Qt's width is ours, its right edge one less.
inline QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }
inline TRect FromQRect(const QRect& R) { return Bounds(R.x(), R.y(), R.width(), R.height()); }

// A font with the same face, pixel height and styles. A negative Height is the character
// height; Qt's pixel size is the same measure.
VCLUI_API QFont ToQFont(const TFont& Font);

}  // namespace vcl
