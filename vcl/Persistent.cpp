/*
 * Supplies the root class description and default assignment: Assign hands over to the source's
 * AssignTo, which raises EConvertError unless a class overrides it.
 */
#include "vcl/Persistent.h"

#include "vcl/Properties.h"

namespace vcl {

const TClassInfo& TPersistent::StaticClassInfo() {
    static const TClassInfo info("TPersistent", nullptr, {});
    return info;
}

const std::string& TPersistent::ClassName() const { return ClassInfo().ClassName(); }

void TPersistent::Assign(const TPersistent& source) { source.AssignTo(*this); }

void TPersistent::AssignTo(TPersistent& dest) const {
    throw EConvertError("Cannot assign a " + ClassName() + " to a " + dest.ClassName());
}

}  // namespace vcl
