// Published properties of the compressed rich edit, and its registration so that form
// files can name it.
#include "core/Brevix.h"
#include "core/BrevixProperties.h"
#include "db/CDBRichEdit.h"
#include "vcl/ClassRegistry.h"
#include "vcl/Properties.h"
#include "vcldb/DataSource.h"

namespace brevix {

const vcl::TClassInfo& TCDBRichEdit::StaticClassInfo() {
    // The rest (look, PlainText, the rich edit's events) are the rich edit's own. The
    // method has no default: it is stored whatever its value.
    static const vcl::TClassInfo info(
        "TCDBRichEdit", &vcl::TCustomRichEdit::StaticClassInfo(),
        {
            vcl::BooleanProperty<TCDBRichEdit>("AutoDisplay", &TCDBRichEdit::AutoDisplay, &TCDBRichEdit::SetAutoDisplay,
                                               true),
            vcl::EnumProperty<TCDBRichEdit>("CompressionMethod", &TCDBRichEdit::CompressionMethod,
                                            &TCDBRichEdit::SetCompressionMethod, CodingMethodNames())
                .NoDefault(),
            vcl::ComponentProperty<TCDBRichEdit>("CompressSource", &TCDBRichEdit::CompressSource,
                                                 &TCDBRichEdit::SetCompressSource),
            vcl::StringProperty<TCDBRichEdit>("DataField", &TCDBRichEdit::DataField, &TCDBRichEdit::SetDataField),
            vcl::ComponentProperty<TCDBRichEdit>("DataSource", &TCDBRichEdit::DataSource, &TCDBRichEdit::SetDataSource),
            vcl::BooleanProperty<TCDBRichEdit>("ReadOnly", &TCDBRichEdit::ReadOnly, &TCDBRichEdit::SetReadOnly),
        },
        vcl::ComponentFactory<TCDBRichEdit>);
    return info;
}

namespace {
const vcl::TClassRegistration registration{&TCDBRichEdit::StaticClassInfo()};
}

}  // namespace brevix
