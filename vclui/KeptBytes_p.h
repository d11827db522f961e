// Text of the editors as bytes and back, keeping bytes that are not UTF-8. A value stored
// by another program may hold such bytes (a legacy code page in a UTF-8 column); each one
// stands in the editor as the lone low surrogate U+DC80..U+DCFF of its number, a code unit
// no UTF-8 text produces, and becomes the same byte again on the way out. So an edit
// elsewhere in the text leaves them as they were.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "vclui/Export.h"

namespace vcl {

VCLUI_API QString BytesToEditorString(std::string_view Bytes);
// Other lone surrogates (not from BytesToEditorString) become U+FFFD, as Qt writes them.
VCLUI_API std::string EditorStringToBytes(const QString& Text);

}  // namespace vcl
