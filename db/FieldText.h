// The text of a memo column as an editor holds it, and back. A compressed memo's value is
// the bytes its coder sees, so the text is decoded from and encoded into the dataset's
// code page here, with the platform's CR LF line breaks, as a plain memo field does it
// for its stored bytes.
#pragma once

#include <string>

#include "db/Export.h"

namespace vcl {
class TField;
}

namespace brevix {

// The field's value as UTF-8 text.
BREVIXDB_API std::string FieldText(const vcl::TField& Field);
// Stores UTF-8 text into the field; EDatabaseError when the code page cannot hold a
// character (nothing is stored then).
BREVIXDB_API void SetFieldText(vcl::TField& Field, const std::string& Text);

}  // namespace brevix
