// The brevix package: the compression component alone. Built into the brevix library
// only; brevixdb describes itself.
#include "module/Registration.h"
#include "vcl/Packages.h"

namespace {
const vcl::TPackageRegisterProc registers[] = {&brevix::compression::Register};
}

extern "C" VCL_PACKAGE_EXPORT const vcl::TPackageInfo vcl_package_info = {
    vcl::kPackageInfoMagic, "brevix", "Brevix compression component (TBrevix), without the database controls", 1,
    registers};
