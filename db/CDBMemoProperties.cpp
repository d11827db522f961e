// Published properties of the compressed memo, and its registration for form files.
#include "core/Brevix.h"
#include "core/BrevixProperties.h"
#include "db/CDBMemo.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Properties.h"

namespace brevix {

// Built on the first call and returned unchanged by later ones. The parent's description is
// fetched while this one is constructed, so the parent's exists first whatever order the source
// files initialise in.
const vcl::TClassInfo& TCDBMemo::StaticClassInfo() {
    // The method has no default: it is stored whatever its value.
    static const vcl::TClassInfo info(
        "TCDBMemo", &vcl::TCustomMemo::StaticClassInfo(),
        {
            vcl::BooleanProperty<TCDBMemo>("AutoDisplay", &TCDBMemo::AutoDisplay, &TCDBMemo::SetAutoDisplay, true),
            vcl::EnumProperty<TCDBMemo>("CompressionMethod", &TCDBMemo::CompressionMethod,
                                        &TCDBMemo::SetCompressionMethod, CodingMethodNames())
                .NoDefault(),
            vcl::ComponentProperty<TCDBMemo>("CompressSource", &TCDBMemo::CompressSource, &TCDBMemo::SetCompressSource),
            vcl::StringProperty<TCDBMemo>("DataField", &TCDBMemo::DataField, &TCDBMemo::SetDataField),
            vcl::ComponentProperty<TCDBMemo>("DataSource", &TCDBMemo::DataSource, &TCDBMemo::SetDataSource),
            vcl::BooleanProperty<TCDBMemo>("ReadOnly", &TCDBMemo::ReadOnly, &TCDBMemo::SetReadOnly),
        },
        vcl::ComponentFactory<TCDBMemo>);
    return info;
}

namespace {
// Constructed during static initialisation, so linking this file in is enough and no caller has to
// register the class. It takes the function's address, not its result, so the description need not
// exist yet.
const vcl::TClassRegistration registration{&TCDBMemo::StaticClassInfo()};
}

}  // namespace brevix
