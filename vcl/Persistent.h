// TPersistent: the base of objects that can be assigned to one another and whose
// published properties can be stored (form files).
#pragma once

#include <string>

#include "vcl/Exceptions.h"
#include "vcl/Export.h"

namespace vcl {

class TClassInfo;

// Declares a class's description inside its class body: a static StaticClassInfo() that
// the class defines next to its property table, and the ClassInfo() override that returns
// it. Every class with published properties, or that a form file names, uses it.
#define VCL_CLASS_INFO                                 \
    static const ::vcl::TClassInfo& StaticClassInfo(); \
    const ::vcl::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

class VCL_API TPersistent : public TObject {
public:
    // The description of the object's own class: name, parent class and published
    // properties (see vcl/Properties.h).
    static const TClassInfo& StaticClassInfo();
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }
    const std::string& ClassName() const;

    // Copies the contents of source into this object. The default asks the source
    // (AssignTo), which refuses with EConvertError "Cannot assign a TX to a TY".
    virtual void Assign(const TPersistent& source);

protected:
    // Copies this object into dest; overridden by classes that know how to fill others.
    virtual void AssignTo(TPersistent& dest) const;
};

}  // namespace vcl
