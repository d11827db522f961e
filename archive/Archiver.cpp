// The installation of the archive layer behind the component.
#include "archive/Archiver.h"

namespace brevix {

void RegisterArchiveOperations() {
    static const TArchiver archiver;
    InstallArchiveOperations(archiver);
}

}  // namespace brevix
