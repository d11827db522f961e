// Published properties of the compressed image control, and its registration so that
// form files can name it.
#include "core/Brevix.h"
#include "core/BrevixProperties.h"
#include "db/CDBImage.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Properties.h"
#include "vcldb/DataSource.h"

namespace brevix {

// Describes the control to the streaming code by pairing each property name with the public getter
// and setter, so a value read from a form has the same effects as an assignment in code:
// DataField, for one, goes through the search for the compressed field.
const vcl::TClassInfo& TCDBImage::StaticClassInfo() {
    // Names stand in the order of the enum's values, bsNone first, because nothing else here ties
    // a name to its value.
    static const std::vector<std::string> borderStyles = {"bsNone", "bsSingle"};
    // Defaults given here must match the initial values in the class. A value equal to its default
    // is left out of the form, so if FCenter started false, a saved Center of true would come back
    // false.
    static const vcl::TClassInfo info(
        "TCDBImage", &vcl::TCustomControl::StaticClassInfo(),
        {
            vcl::BooleanProperty<TCDBImage>("AutoDisplay", &TCDBImage::AutoDisplay, &TCDBImage::SetAutoDisplay, true),
            vcl::EnumProperty<TCDBImage>("BorderStyle", &TCDBImage::BorderStyle, &TCDBImage::SetBorderStyle,
                                         borderStyles, vcl::bsSingle),
            vcl::BooleanProperty<TCDBImage>("Center", &TCDBImage::Center, &TCDBImage::SetCenter, true),
            // The method has no default: it is stored whatever its value.
            vcl::EnumProperty<TCDBImage>("CompressionMethod", &TCDBImage::CompressionMethod,
                                         &TCDBImage::SetCompressionMethod, CodingMethodNames())
                .NoDefault(),
            vcl::ComponentProperty<TCDBImage>("CompressSource", &TCDBImage::CompressSource,
                                              &TCDBImage::SetCompressSource),
            vcl::StringProperty<TCDBImage>("DataField", &TCDBImage::DataField, &TCDBImage::SetDataField),
            vcl::ComponentProperty<TCDBImage>("DataSource", &TCDBImage::DataSource, &TCDBImage::SetDataSource),
            vcl::BooleanProperty<TCDBImage>("Proportional", &TCDBImage::Proportional, &TCDBImage::SetProportional),
            vcl::BooleanProperty<TCDBImage>("QuickDraw", &TCDBImage::QuickDraw, &TCDBImage::SetQuickDraw, true),
            vcl::BooleanProperty<TCDBImage>("ReadOnly", &TCDBImage::ReadOnly, &TCDBImage::SetReadOnly),
            vcl::BooleanProperty<TCDBImage>("Stretch", &TCDBImage::Stretch, &TCDBImage::SetStretch),
        },
        vcl::ComponentFactory<TCDBImage>);
    return info;
}

namespace {
// Constructed during static initialisation. It is handed the function, not its result, and the
// function-local statics are built on first call, so initialisation order between source files
// does not matter.
const vcl::TClassRegistration registration{&TCDBImage::StaticClassInfo()};
}

}  // namespace brevix
