#include "module/CompressionModule.h"

#include "archive/Archiver.h"
#include "lz/LzCoders.h"

namespace brevix {

void RegisterCompressionModule() {
    RegisterLzCoders();
    RegisterArchiveOperations();
}

namespace {

// Part of whichever library links this module, so no application can forget it.
const bool registered = (RegisterCompressionModule(), true);

}  // namespace

}  // namespace brevix
