// Byte strings in and out of graphics, for the graphics tests.
#pragma once

#include <string>

#include <QImage>

#include "vcl/Streams.h"
#include "vclui/Graphics.h"

namespace graphicstest {

inline void LoadFrom(vcl::TGraphic& g, const std::string& bytes) {
    vcl::TMemoryStream s;
    if (!bytes.empty()) s.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.SetPosition(0);
    g.LoadFromStream(s);
}

inline std::string SavedBytes(const vcl::TGraphic& g) {
    vcl::TMemoryStream s;
    g.SaveToStream(s);
    return std::string(static_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// The first pixel where two images differ, as text; empty when they are equal.
inline std::string FirstDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return "sizes differ: " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " and " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "(%d, %d): %06X and %06X", x, y, a.pixel(x, y) & 0xFFFFFF,
                              b.pixel(x, y) & 0xFFFFFF);
                return buf;
            }
    return {};
}

}  // namespace graphicstest
