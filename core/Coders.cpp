#include "core/Coders.h"

#include "core/Engine.h"
#include "core/Rle.h"

namespace brevix {

namespace {

void Store(TCodingEngine& engine) { engine.CopyWithCRC(); }
void Unstore(TCodingEngine& engine, int32_t) { engine.CopyWithCRC(); }

// Constant-initialized, so it is complete before any registration made while the
// library loads.
TCoder table[kMethodCount] = {{Store, Unstore}, {CompressRLE, ExpandRLE}, {}, {}, {}};

}  // namespace

void RegisterCoder(TCodingMethod method, const TCoder& coder) {
    if (method < kMethodCount) table[method] = coder;
}

const TCoder* FindCoder(TCodingMethod method) {
    if (method >= kMethodCount || table[method].Compress == nullptr) return nullptr;
    return &table[method];
}

}  // namespace brevix
