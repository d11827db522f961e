/*
 * Binds each LZ method id to its compress and expand functions.
 */
#include "lz/LzCoders.h"

#include "core/Coders.h"

namespace brevix {

void RegisterLzCoders() {
    // CompressLZH takes a level, not the settings, so a lambda adapts it.
    RegisterCoder(
        coLZH, {[](TCodingEngine& engine, const TCompressSettings& settings) { CompressLZH(engine, settings.Level); },
                ExpandLZH});
    RegisterCoder(coLZH5, {CompressLZH5, ExpandLZH5});
}

}  // namespace brevix
