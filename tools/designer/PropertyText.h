// Published properties as text: what the property list shows and what a user types into
// it (or a command file gives).
#pragma once

#include <string>
#include <vector>

#include "vcl/Component.h"
#include "vcl/Properties.h"

namespace designer {

// One row of the property list; a nested object's properties appear with dotted names.
struct TPropertyRow {
    std::string Name;
    const vcl::TPropInfo* Info = nullptr;
    vcl::TPersistent* Object = nullptr;    // the object the property belongs to
    vcl::TComponent* Component = nullptr;  // the component listed
};

// The properties a user edits in the property list: every published property except
// events, nested objects expanded, in the order of the class tables.
std::vector<TPropertyRow> EditableProperties(vcl::TComponent& Component);
// The events, listed apart: the designer has no code, so an event shows and takes the
// name of its handler only.
std::vector<TPropertyRow> EventProperties(vcl::TComponent& Component);

// The value as text: strings as they are, numbers in decimal (or their name, as clRed for
// a colour), True/False, enumeration value names, [a, b] for sets, the name of a
// referenced component (empty for none), strings lists one per line, an event's handler
// name.
std::string PropertyText(const TPropertyRow& Row);

// Sets the property Path (dotted for nested objects) from text as PropertyText gives it.
// Component references name a component of Root (or Root itself); an empty text clears
// them. An event takes a handler name (an identifier; empty for none). Raises vcl::EConvertError for text that does not
// fit the property, and vcl::EComponentError for an unknown property.
void SetPropertyText(vcl::TComponent& Component, vcl::TComponent& Root, const std::string& Path,
                     const std::string& Text);

}  // namespace designer
