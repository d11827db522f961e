// Helpers of the LZH tests: coding through the component and the LHA peer.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Brevix.h"
#include "core/Engine.h"
#include "lz/LzCoders.h"
#include "support/Files.h"
#include "support/LhaEntry.h"
#include "support/MemoryIo.h"
#include "support/Peers.h"
#include "support/Samples.h"
#include "support/TempDir.h"

namespace brevix::test::lzh {

// An engine bound to memory streams as a coding run binds it, with no output limit, so
// that the coder's own operations can be driven directly.
struct BoundEngine {
    TCodingEngine engine;
    vcl::TMemoryStream in;
    vcl::TMemoryStream out;

    explicit BoundEngine(const std::string& input = {}, int32_t key = 0) {
        Fill(in, input);
        TCodingRun run;
        run.InputCount = static_cast<int32_t>(input.size());
        run.EncryptOutput = key != 0;
        run.Key = key;
        engine.Start(in, out, run);
    }

    std::string Output() {
        engine.Finish();
        return Contents(out);
    }
};

// The coded data alone (no header), scrambled under `key`. Unlike DoCompress this has
// no output limit, so data that does not shrink is coded too.
inline std::string Code(const std::string& input, int32_t key = 0) {
    BoundEngine bound(input, key);
    CompressLZH(bound.engine);
    return bound.Output();
}

// Expands coded data to `size` bytes; the stored checksum is the one of `expected`, so
// a wrong result raises as damaged data does. Partial output lands in `dest`.
inline void ExpandInto(vcl::TMemoryStream& dest, const std::string& coded, int32_t size, uint32_t checksum,
                       int32_t key = 0) {
    TBrevix component;
    component.SetKey(key);
    vcl::TMemoryStream source;
    Fill(source, coded);
    component.DoExpand(dest, source, static_cast<int32_t>(coded.size()), size,
                       static_cast<int32_t>(checksum + static_cast<uint32_t>(key)), coLZH, "LZH",
                       key != 0 ? kLockedFlag : 0);
}

inline std::string Expand(const std::string& coded, int32_t size, uint32_t checksum, int32_t key = 0) {
    vcl::TMemoryStream dest;
    ExpandInto(dest, coded, size, checksum, key);
    return Contents(dest);
}

// ---- the LHA peer ----

#define BREVIX_REQUIRE_LHASA() BREVIX_REQUIRE_PEER("lhasa")

// What lhasa extracts from a one-entry -lh1- archive holding `coded` as the coded form
// of `original` (whose size and CRC the entry header records).
inline std::string ExtractWithLhasa(const std::string& coded, const std::string& original) {
    TempDir dir;
    const std::string archive = dir / "t.lzh", out = dir / "out";
    WriteFile(archive, MakeLhaArchive("data.bin", "-lh1-", coded, original));
    if (std::system(("lhasa -pq " + archive + " > " + out + " 2>/dev/null").c_str()) != 0)
        return "<lhasa reported an error>";
    return ReadFile(out);
}

}  // namespace brevix::test::lzh
