// The compression module assembled from its layers: the LZ coders in the method table
// and the archive operations behind the component.
#pragma once

namespace brevix {

// Done once by the library that holds the module, as it loads; calling it again changes
// nothing.
void RegisterCompressionModule();

}  // namespace brevix
