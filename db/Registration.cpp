#include "db/Registration.h"

#include "db/CDBMemo.h"
#include "db/CDBRichEdit.h"
#include "module/Registration.h"
#include "vcl/Packages.h"

namespace brevix::database {

void Register() {
    // The controls in palette order: image, memo, rich edit.
    vcl::RegisterComponents(kPalettePage, {&TCDBMemo::StaticClassInfo(), &TCDBRichEdit::StaticClassInfo()});
}

}  // namespace brevix::database
