/*
 * Turns Qt key events into virtual-key codes, shift-state bits and character codes. The three
 * translators are independent of one another and keep no state, so one key press can be passed to
 * VirtualKeyFromQt for the key and to KeyCharFromQt for what it types. Ranges of consecutive codes
 * are computed, and the remaining keys are looked up in the two tables. The one piece of shared
 * state is the last stored shift state, which has its own getter and setter and is not updated by
 * the translators.
 */
#include "vclui/Keys.h"

#include <Qt>
#include <utility>

namespace vcl {

namespace {

// Qt keys whose virtual-key code is not a simple range of letters, digits or F-keys.
constexpr std::pair<int, TKeyCode> kKeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},
    {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},
    {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

// Shifted digits on the main keyboard still report the digit's key.
constexpr std::pair<int, TKeyCode> kShiftedDigits[] = {
    {Qt::Key_ParenRight, '0'}, {Qt::Key_Exclam, '1'},    {Qt::Key_At, '2'},          {Qt::Key_NumberSign, '3'},
    {Qt::Key_Dollar, '4'},     {Qt::Key_Percent, '5'},   {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'},
    {Qt::Key_Asterisk, '8'},   {Qt::Key_ParenLeft, '9'},
};

// One value for the whole process, read and written without a lock. It reads as 0, nothing held,
// until SetKeyboardShiftState is first called.
TShiftState gKeyboardShiftState = 0;

}  // namespace

// The keypad has to be tested first, since Qt uses the same key values for both digit rows: Key_5
// gives 0x60 + 5 = 0x65 from the keypad but 0x35 from the main keyboard. Keypad keys without a
// case here, such as Enter, go on to the general lookup.
TKeyCode VirtualKeyFromQt(int qtKey, bool keypad) {
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<TKeyCode>(VK_NUMPAD0 + (qtKey - Qt::Key_0));
        switch (qtKey) {
            case Qt::Key_Asterisk: return VK_MULTIPLY;
            case Qt::Key_Plus: return VK_ADD;
            case Qt::Key_Minus: return VK_SUBTRACT;
            case Qt::Key_Period:
            // The decimal key types a point or a comma depending on the keyboard layout; both give
            // the same code.
            case Qt::Key_Comma: return VK_DECIMAL;
            case Qt::Key_Slash: return VK_DIVIDE;
            default: break;
        }
    }
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<TKeyCode>('A' + (qtKey - Qt::Key_A));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<TKeyCode>('0' + (qtKey - Qt::Key_0));
    // Both ranges are consecutive, so the offset carries over: F5 is 0x70 + 4 = 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<TKeyCode>(VK_F1 + (qtKey - Qt::Key_F1));
    for (const auto& [key, code] : kKeyTable)
        if (key == qtKey) return code;
    // Only a main-keyboard asterisk gets this far and becomes '8'; the keypad's has already
    // returned VK_MULTIPLY.
    for (const auto& [key, code] : kShiftedDigits)
        if (key == qtKey) return code;
    return 0;
}

// The flags add up: Shift with the left button gives 1 | 8 = 9. ssDouble is not set here, because
// neither argument tells of a double click.
TShiftState ShiftStateFromQt(unsigned qtModifiers, unsigned qtButtons) {
    TShiftState s = 0;
    if (qtModifiers & Qt::ShiftModifier) s |= ssShift;
    if (qtModifiers & Qt::AltModifier) s |= ssAlt;
    if (qtModifiers & Qt::ControlModifier) s |= ssCtrl;
    if (qtButtons & Qt::LeftButton) s |= ssLeft;
    if (qtButtons & Qt::RightButton) s |= ssRight;
    if (qtButtons & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

TKeyChar KeyCharFromQt(int qtKey, unsigned qtModifiers, const std::u32string& text) {
    const bool ctrl = (qtModifiers & Qt::ControlModifier) != 0;
    const bool alt = (qtModifiers & Qt::AltModifier) != 0;
    // These keys are settled before the text is looked at, so their codes do not depend on what
    // text Qt attaches to them.
    switch (qtKey) {
        case Qt::Key_Backspace: return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter: return ctrl ? 10 : 13;
        case Qt::Key_Escape: return 27;
        default: break;
    }
    // Ctrl together with Alt is left out because AltGr can arrive as that pair and does type
    // characters; for it the text decides.
    if (ctrl && !alt) {
        // Control characters: Ctrl+A is 1 ... Ctrl+Z is 26, and the three after Z.
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<TKeyChar>(1 + (qtKey - Qt::Key_A));
        if (qtKey == Qt::Key_BracketLeft) return 27;
        if (qtKey == Qt::Key_Backslash) return 28;
        if (qtKey == Qt::Key_BracketRight) return 29;
        // Any other Ctrl combination types nothing, even if Qt supplied text.
        return 0;
    }
    if (text.empty()) return 0;
    // Only the first code point is used. As char32_t it is a whole character even outside the
    // 16-bit range.
    const TKeyChar c = text.front();
    // Qt reports some non-typing keys (Delete, cursor keys on some platforms) with a
    // control character as text; those type nothing.
    if (c < 32 || c == 127) return 0;
    return c;
}

TShiftState KeyboardShiftState() { return gKeyboardShiftState; }
void SetKeyboardShiftState(TShiftState state) { gKeyboardShiftState = state; }

}  // namespace vcl
