#include "vclui/GraphicsTypes.h"

#include <iterator>

namespace vcl {

TColor ColorToRGB(TColor Color) {
    if (Color >= 0) return Color & 0xFFFFFF;
    static constexpr TColor kClassicScheme[] = {
        RGB(0xC0, 0xC0, 0xC0),  // scroll bar
        RGB(0x00, 0x80, 0x80),  // background
        RGB(0x00, 0x00, 0x80),  // active caption
        RGB(0x80, 0x80, 0x80),  // inactive caption
        RGB(0xC0, 0xC0, 0xC0),  // menu
        RGB(0xFF, 0xFF, 0xFF),  // window
        RGB(0x00, 0x00, 0x00),  // window frame
        RGB(0x00, 0x00, 0x00),  // menu text
        RGB(0x00, 0x00, 0x00),  // window text
        RGB(0xFF, 0xFF, 0xFF),  // caption text
        RGB(0xC0, 0xC0, 0xC0),  // active border
        RGB(0xC0, 0xC0, 0xC0),  // inactive border
        RGB(0x80, 0x80, 0x80),  // application work space
        RGB(0x00, 0x00, 0x80),  // highlight
        RGB(0xFF, 0xFF, 0xFF),  // highlight text
        RGB(0xC0, 0xC0, 0xC0),  // button face
        RGB(0x80, 0x80, 0x80),  // button shadow
        RGB(0x80, 0x80, 0x80),  // grey text
        RGB(0x00, 0x00, 0x00),  // button text
        RGB(0xC0, 0xC0, 0xC0),  // inactive caption text
        RGB(0xFF, 0xFF, 0xFF),  // button highlight
    };
    const auto index = static_cast<uint32_t>(Color) & 0xFF;
    if ((static_cast<uint32_t>(Color) & 0x7FFFFF00u) == 0 && index < std::size(kClassicScheme))
        return kClassicScheme[index];
    return clBlack;
}

}  // namespace vcl
