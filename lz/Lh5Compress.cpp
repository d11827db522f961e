// The -lh5- coder's entry: each level's parse, with the state it keeps in the engine.
#include <optional>

#include "core/Types.h"
#include "lz/Lh5Encoder.h"
#include "lz/Lh5Levels.h"
#include "lz/LzCoders.h"

namespace brevix {

namespace {

// The reference encoder, kept in the engine and made anew in place for each run.
struct ReferenceState : TCoderState {
    std::optional<lh5::Lh5Encoder> encoder;
};

}  // namespace

void CompressLZH5(TCodingEngine& engine, const TCompressSettings& settings) {
    switch (settings.Level) {
        case clFastest: lh5::CompressFastest(engine, engine.KeptState<lh5::Lh5HashState>()); return;
        case clFast: lh5::CompressFast(engine, engine.KeptState<lh5::Lh5HashState>()); return;
        case clNormal: lh5::CompressNormal(engine, engine.KeptState<lh5::Lh5HashState>()); return;
        case clMax: lh5::CompressMax(engine, engine.KeptState<lh5::Lh5OptimalState>()); return;
        case clReference: break;
    }
    std::optional<lh5::Lh5Encoder>& encoder = engine.KeptState<ReferenceState>().encoder;
    encoder.emplace(engine);
    encoder->Compress();
}

}  // namespace brevix
