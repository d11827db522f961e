/*
 * Offers the TBrevix class to the vcl component registry under kPalettePage.
 */
#include "module/Registration.h"

#include "core/Brevix.h"
#include "vcl/Packages.h"

namespace brevix::compression {

void Register() { vcl::RegisterComponents(kPalettePage, {&TBrevix::StaticClassInfo()}); }

}  // namespace brevix::compression
