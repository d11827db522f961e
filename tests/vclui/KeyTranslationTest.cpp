// The translation of Qt keys into virtual-key codes and character codes.
#include <gtest/gtest.h>

#include <Qt>

#include "vclui/Keys.h"

using namespace vcl;

namespace {

// A table of key events, each with the virtual key and the character it should give, is run
// through VirtualKeyFromQt and KeyCharFromQt. The two work independently: the first is given the
// key and whether it came from the keypad, the second the key, all modifiers and the text. A
// second test checks how modifiers and mouse buttons merge into one shift state.
struct KeyCase {
    const char* what;
    int qtKey;
    unsigned modifiers;
    // May be empty although a character is expected: Ctrl+V without text still gives 22, V being
    // the 22nd letter.
    std::u32string text;
    // Zero where the key has no virtual code, as for the accented letter.
    TKeyCode vk;
    // Zero for a key that types nothing, such as Insert or F1.
    TKeyChar ch;
};

TEST(KeyTranslation, QtKeysBecomeVirtualKeysAndCharacters) {
    const unsigned ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
    const KeyCase cases[] = {
        {"Backspace", Qt::Key_Backspace, 0, U"\b", VK_BACK, 8},
        {"Tab", Qt::Key_Tab, 0, U"\t", VK_TAB, 9},
        {"Shift+Tab", Qt::Key_Backtab, shift, U"", VK_TAB, 9},
        {"Enter", Qt::Key_Return, 0, U"\r", VK_RETURN, 13},
        {"keypad Enter", Qt::Key_Enter, keypad, U"\r", VK_RETURN, 13},
        {"Ctrl+Enter is a line feed", Qt::Key_Return, ctrl, U"", VK_RETURN, 10},
        {"Escape", Qt::Key_Escape, 0, U"\x1b", VK_ESCAPE, 27},
        {"Insert types nothing", Qt::Key_Insert, 0, U"", VK_INSERT, 0},
        {"Delete types nothing even with text 127", Qt::Key_Delete, 0, U"\x7f", VK_DELETE, 0},
        {"Shift+Insert", Qt::Key_Insert, shift, U"", 0x2D, 0},
        {"letter", Qt::Key_A, 0, U"a", 0x41, U'a'},
        {"capital letter", Qt::Key_A, shift, U"A", 0x41, U'A'},
        {"Ctrl+A", Qt::Key_A, ctrl, U"\x01", 0x41, 1},
        {"Ctrl+V without text", Qt::Key_V, ctrl, U"", 0x56, 22},
        {"Ctrl+X", Qt::Key_X, ctrl, U"\x18", 0x58, 24},
        {"Ctrl+Z", Qt::Key_Z, ctrl, U"", 0x5A, 26},
        {"digit", Qt::Key_1, 0, U"1", 0x31, U'1'},
        {"shifted digit keeps the digit's key", Qt::Key_Exclam, shift, U"!", 0x31, U'!'},
        {"keypad digit", Qt::Key_5, keypad, U"5", VK_NUMPAD0 + 5, U'5'},
        {"keypad plus", Qt::Key_Plus, keypad, U"+", VK_ADD, U'+'},
        {"F1", Qt::Key_F1, 0, U"", VK_F1, 0},
        {"F12", Qt::Key_F12, 0, U"", VK_F1 + 11, 0},
        {"space", Qt::Key_Space, 0, U" ", VK_SPACE, U' '},
        {"arrow", Qt::Key_Left, 0, U"", VK_LEFT, 0},
        {"page down", Qt::Key_PageDown, 0, U"", VK_NEXT, 0},
        {"semicolon", Qt::Key_Semicolon, 0, U";", VK_OEM_1, U';'},
        {"accented letter from the layout", Qt::Key_Eacute, 0, U"\u00e9", 0, U'\u00e9'},
        {"a character outside Latin-1", Qt::Key_unknown, 0, U"\u6f22", 0, U'\u6f22'},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The keypad flag alone is passed on; with it the 5 key becomes VK_NUMPAD0 + 5 instead of
        // the code of the digit.
        EXPECT_EQ(VirtualKeyFromQt(c.qtKey, (c.modifiers & keypad) != 0), c.vk);
        EXPECT_EQ(static_cast<uint32_t>(KeyCharFromQt(c.qtKey, c.modifiers, c.text)), static_cast<uint32_t>(c.ch));
    }
}

TEST(KeyTranslation, ShiftStateNamesModifiersAndButtons) {
    // Modifiers and buttons arrive as separate arguments, and either may be 0.
    EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::ControlModifier, 0), ssShift | ssCtrl);
    EXPECT_EQ(ShiftStateFromQt(Qt::AltModifier, Qt::LeftButton | Qt::RightButton), ssAlt | ssLeft | ssRight);
    EXPECT_EQ(ShiftStateFromQt(0, Qt::MiddleButton), ssMiddle);
}

}  // namespace
