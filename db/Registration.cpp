/*
 * Registers three control classes through their class information, creating none; the package
 * table runs this after the compression module's Register.
 */
#include "db/Registration_p.h"

#include "db/CDBImage.h"
#include "db/CDBMemo.h"
#include "db/CDBRichEdit.h"
#include "module/Registration.h"
#include "vcl/Packages.h"

namespace brevix::database {

void Register() {
    vcl::RegisterComponents(
        kPalettePage, {&TCDBImage::StaticClassInfo(), &TCDBMemo::StaticClassInfo(), &TCDBRichEdit::StaticClassInfo()});
}

}  // namespace brevix::database
