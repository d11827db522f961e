// Names of tables and columns inside SQL text, where every back end needs them quoted.
#pragma once

#include <string>
#include "vcldb/Export.h"

namespace vcl {

// "name" with embedded quotes doubled; an empty name or one holding a NUL byte is refused.
VCLDB_API std::string QuoteIdentifier(const std::string& name);

}  // namespace vcl
