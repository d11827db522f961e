// The database module's part in a design environment.
#pragma once

namespace brevix::database {

// Puts the compressed data-aware controls on the palette page they share with TBrevix.
void Register();

}  // namespace brevix::database
