/*
 * Pairs each coding method with the functions that compress and expand it. The table starts from
 * kMethods with the store and run-length coders filled in; RegisterCoder then overwrites entries,
 * and FindCoder returns pointers into the same table, so a later registration shows through a
 * pointer already given out.
 */
#include "core/Coders.h"

#include <array>

#include "core/Engine.h"
#include "core/Rle.h"

namespace brevix {

namespace {

void Store(TCodingEngine& engine, const TCompressSettings&) { engine.CopyWithCRC(); }
void Unstore(TCodingEngine& engine, int32_t) { engine.CopyWithCRC(); }
void RLE(TCodingEngine& engine, const TCompressSettings&) { CompressRLE(engine); }

// Constant-initialized, so it is complete before any registration made while the
// library loads.
constinit std::array<TMethodInfo, kMethodCount> table = [] {
    std::array<TMethodInfo, kMethodCount> methods{};
    for (int i = 0; i < kMethodCount; ++i) methods[i] = kMethods[i];
    methods[coNone].Coder = {Store, Unstore};
    methods[coRLE].Coder = {RLE, ExpandRLE};
    return methods;
}();

}  // namespace

void RegisterCoder(TCodingMethod method, const TCoder& coder) {
    if (method < kMethodCount) table[method].Coder = coder;
}

const TCoder* FindCoder(TCodingMethod method) {
    // A null Compress alone marks a method as having no coder.
    if (method >= kMethodCount || table[method].Coder.Compress == nullptr) return nullptr;
    return &table[method].Coder;
}

}  // namespace brevix
