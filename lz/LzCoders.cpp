#include "lz/LzCoders.h"

#include "core/Coders.h"

namespace brevix {

void RegisterLzCoders() {
    // Neither coder has settings to follow yet.
    RegisterCoder(
        coLZH, {[](TCodingEngine& engine, const TCompressSettings& settings) { CompressLZH(engine, settings.Level); },
                ExpandLZH});
    RegisterCoder(coLZH5, {[](TCodingEngine& engine, const TCompressSettings&) { CompressLZH5(engine); }, ExpandLZH5});
}

}  // namespace brevix
