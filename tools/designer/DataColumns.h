// The columns a data-aware control may name in its DataField: those of the table of the
// data set its DataSource links to, read from the database when it can be.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vcl/Component.h"

namespace designer {

// The columns of the data set that the component's DataSource links to, as the database
// describes them. nullopt when the component has no such link, or the table cannot be
// read (no database named or no such file, which a look must not create; no such table).
// A connection that was closed is closed again afterwards, so the form is left as it was.
std::optional<std::vector<std::string>> LinkedColumns(vcl::TComponent& Component);

// Refuses, with vcl::EConvertError naming the data set and its columns, a DataField value
// that is none of the linked table's columns (ignoring case). An empty value, and any
// value while the table cannot be read, passes.
void CheckDataField(vcl::TComponent& Component, const std::string& Value);

}  // namespace designer
