// Virtual-key codes, the shift state, and the translation of Qt key events into them.
#pragma once

#include <cstdint>
#include <string>
#include "vclui/Export.h"

namespace vcl {

using TKeyCode = uint16_t;  // a virtual-key code; 0 means "no key" (a dropped key)
using TKeyChar = char32_t;  // a character code; 0 means "no character" (a dropped key)

constexpr TKeyCode VK_LBUTTON = 0x01;
constexpr TKeyCode VK_BACK = 0x08;
constexpr TKeyCode VK_TAB = 0x09;
constexpr TKeyCode VK_CLEAR = 0x0C;
constexpr TKeyCode VK_RETURN = 0x0D;
constexpr TKeyCode VK_SHIFT = 0x10;
constexpr TKeyCode VK_CONTROL = 0x11;
constexpr TKeyCode VK_MENU = 0x12;
constexpr TKeyCode VK_PAUSE = 0x13;
constexpr TKeyCode VK_CAPITAL = 0x14;
constexpr TKeyCode VK_ESCAPE = 0x1B;
constexpr TKeyCode VK_SPACE = 0x20;
constexpr TKeyCode VK_PRIOR = 0x21;
constexpr TKeyCode VK_NEXT = 0x22;
constexpr TKeyCode VK_END = 0x23;
constexpr TKeyCode VK_HOME = 0x24;
constexpr TKeyCode VK_LEFT = 0x25;
constexpr TKeyCode VK_UP = 0x26;
constexpr TKeyCode VK_RIGHT = 0x27;
constexpr TKeyCode VK_DOWN = 0x28;
constexpr TKeyCode VK_SNAPSHOT = 0x2C;
constexpr TKeyCode VK_INSERT = 0x2D;
constexpr TKeyCode VK_DELETE = 0x2E;
constexpr TKeyCode VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A, the upper-case character codes.
constexpr TKeyCode VK_LWIN = 0x5B;
constexpr TKeyCode VK_RWIN = 0x5C;
constexpr TKeyCode VK_APPS = 0x5D;
constexpr TKeyCode VK_NUMPAD0 = 0x60;
constexpr TKeyCode VK_MULTIPLY = 0x6A;
constexpr TKeyCode VK_ADD = 0x6B;
constexpr TKeyCode VK_SEPARATOR = 0x6C;
constexpr TKeyCode VK_SUBTRACT = 0x6D;
constexpr TKeyCode VK_DECIMAL = 0x6E;
constexpr TKeyCode VK_DIVIDE = 0x6F;
constexpr TKeyCode VK_F1 = 0x70;  // VK_F1 .. VK_F24 are consecutive
constexpr TKeyCode VK_NUMLOCK = 0x90;
constexpr TKeyCode VK_SCROLL = 0x91;
constexpr TKeyCode VK_OEM_1 = 0xBA;       // ; :
constexpr TKeyCode VK_OEM_PLUS = 0xBB;    // = +
constexpr TKeyCode VK_OEM_COMMA = 0xBC;   // , <
constexpr TKeyCode VK_OEM_MINUS = 0xBD;   // - _
constexpr TKeyCode VK_OEM_PERIOD = 0xBE;  // . >
constexpr TKeyCode VK_OEM_2 = 0xBF;       // / ?
constexpr TKeyCode VK_OEM_3 = 0xC0;       // ` ~
constexpr TKeyCode VK_OEM_4 = 0xDB;       // [ {
constexpr TKeyCode VK_OEM_5 = 0xDC;       // \ |
constexpr TKeyCode VK_OEM_6 = 0xDD;       // ] }
constexpr TKeyCode VK_OEM_7 = 0xDE;       // ' "

// The shift state: modifier keys and mouse buttons held, and a double click.
enum TShiftStateFlag : uint8_t {
    ssShift = 1u << 0,
    ssAlt = 1u << 1,
    ssCtrl = 1u << 2,
    ssLeft = 1u << 3,
    ssRight = 1u << 4,
    ssMiddle = 1u << 5,
    ssDouble = 1u << 6,
};
using TShiftState = uint8_t;
inline bool InShift(TShiftState state, TShiftStateFlag flag) { return (state & flag) != 0; }

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The virtual-key code of a Qt key (Qt::Key value); keypad digits and operators get their
// numeric-pad codes. Keys without a code give 0.
VCLUI_API TKeyCode VirtualKeyFromQt(int qtKey, bool keypad);

// The shift state of Qt keyboard modifiers and mouse buttons (Qt flag values).
VCLUI_API TShiftState ShiftStateFromQt(unsigned qtModifiers, unsigned qtButtons);

// The character code a key press types: Backspace 8, Tab 9, Enter 13 (10 with Ctrl),
// Escape 27, Ctrl+letter 1..26, otherwise the first character of the typed text; 0 when the
// key types nothing.
VCLUI_API TKeyChar KeyCharFromQt(int qtKey, unsigned qtModifiers, const std::u32string& text);

// The current state of the modifier keys, as the control layer last saw it in an event.
VCLUI_API TShiftState KeyboardShiftState();
VCLUI_API void SetKeyboardShiftState(TShiftState state);

}  // namespace vcl
