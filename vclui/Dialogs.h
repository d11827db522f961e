// Message boxes, the beep, and the locale the controls consult.
#pragma once

#include <functional>
#include <string>

#include "vclui/Export.h"
#include "vclui/Messages.h"

namespace vcl {

enum TMessageKind { mkInformation, mkError };

// Shows Text in a modal box with an OK button and waits until the user closes it.
VCLUI_API void ShowMessage(const std::string& Text);
// The box behind ShowMessage and Application->ShowException.
VCLUI_API void ShowMessageBox(TMessageKind Kind, const std::string& Text);

// Replaces every message box by a call (tests record the texts; a program without a
// desktop may log them). An empty function restores the boxes.
using TMessageBoxHook = std::function<void(TMessageKind Kind, const std::string& Text)>;
VCLUI_API void SetMessageBoxHook(TMessageBoxHook Hook);

// Plays the sound for Type (MB_OK, MB_ICONHAND, ...). Returns true.
VCLUI_API bool MessageBeep(UINT Type);
using TBeepHook = std::function<void(UINT Type)>;
VCLUI_API void SetBeepHook(TBeepHook Hook);

// The user's locale: its language and whether it writes a Far-East script, where an input
// method composes characters and editors behave differently.
struct VCLUI_API TSysLocale {
    std::string Language;  // ISO 639 code, "en", "ja", ...
    bool FarEast = false;
    bool MiddleEast = false;
};
// Read on first use from the locale that governs characters: LocaleNameFromEnvironment,
// or Qt's system locale when the environment names none.
VCLUI_API const TSysLocale& SysLocale();
// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty ("ja_JP.UTF-8"), or "".
VCLUI_API std::string LocaleNameFromEnvironment();
// Sets the locale from a name such as "ja_JP.UTF-8" or "de"; tests and programs that
// choose their language use it.
VCLUI_API void SetSysLocale(const std::string& LocaleName);

}  // namespace vcl
