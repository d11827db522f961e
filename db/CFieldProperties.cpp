// Published properties of the compressed fields, and their registration so that form
// files can name them.
#include "core/BrevixProperties.h"
#include "db/CBlobField.h"
#include "core/Brevix.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Properties.h"

namespace brevix {

// Holds the two properties that the memo and graphic classes below reach through their parent
// link, so a property added here appears in all three.
const vcl::TClassInfo& TCBlobField::StaticClassInfo() {
    // The method has no default: it is stored whatever its value.
    static const vcl::TClassInfo info(
        "TCBlobField", &vcl::TBlobField::StaticClassInfo(),
        {
            vcl::ComponentProperty<TCBlobField>("CompressSource", &TCBlobField::CompressSource,
                                                &TCBlobField::SetCompressSource),
            vcl::EnumProperty<TCBlobField>("CompressionMethod", &TCBlobField::CompressionMethod,
                                           &TCBlobField::SetCompressionMethod, CodingMethodNames())
                .NoDefault(),
        },
        vcl::ComponentFactory<TCBlobField>);
    return info;
}

// The property list is empty because everything published comes from TCBlobField. The separate
// description still matters: a control that asks for TCMemoField tests with InheritsFrom, which a
// plain TCBlobField does not pass.
const vcl::TClassInfo& TCMemoField::StaticClassInfo() {
    static const vcl::TClassInfo info("TCMemoField", &TCBlobField::StaticClassInfo(), {},
                                      vcl::ComponentFactory<TCMemoField>);
    return info;
}

// A sibling of TCMemoField, not a descendant, so a graphic field never satisfies a control that
// wants a memo field, or the reverse.
const vcl::TClassInfo& TCGraphicField::StaticClassInfo() {
    static const vcl::TClassInfo info("TCGraphicField", &TCBlobField::StaticClassInfo(), {},
                                      vcl::ComponentFactory<TCGraphicField>);
    return info;
}

namespace {
const vcl::TClassRegistration registration{
    &TCBlobField::StaticClassInfo(),
    &TCMemoField::StaticClassInfo(),
    &TCGraphicField::StaticClassInfo(),
};
}

}  // namespace brevix
