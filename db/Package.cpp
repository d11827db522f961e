// The brevixdb package: its own build of the compression module, then the database
// module. It does not load brevix: the two packages are alternatives.
#include "db/Registration_p.h"
#include "module/Registration.h"
#include "vcl/Packages.h"

namespace {
const vcl::TPackageRegisterProc registers[] = {&brevix::compression::Register, &brevix::database::Register};
}

extern "C" VCL_PACKAGE_EXPORT const vcl::TPackageInfo vcl_package_info = {
    vcl::kPackageInfoMagic, "brevixdb",
    "Brevix compression component with the compressed database controls "
    "(TBrevix, TCDBImage, TCDBMemo, TCDBRichEdit)",
    2, registers};
