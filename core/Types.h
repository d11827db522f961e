// Shared types of the compression component: methods, headers, event handler types.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>

#include "core/Export.h"
#include "vcl/Exceptions.h"
#include "vcl/Streams.h"

namespace brevix {

static_assert(std::endian::native == std::endian::little, "the stored formats are little-endian");

// The coding methods; the values are stored in archives and must not change.
enum TCodingMethod : uint8_t { coNone = 0, coRLE = 1, coLZH = 2, coCustom = 3, coLZH5 = 4 };

class TCodingEngine;

// How hard a compress call searches. Every level writes a valid stream of its method that
// every decoder of the method reads; clReference writes exactly the bytes of the reference
// encoders, so stored data compares equal across versions. Stored and RLE have one way.
// The values are stored in form files and must not change.
enum TCompressionLevel : uint8_t { clReference = 0, clFastest = 1, clFast = 2, clNormal = 3, clMax = 4 };

// What a level is. Every other list of levels (form files, the tool, the SQL functions) is
// read from kLevels.
struct TLevelInfo {
    TCompressionLevel Level;
    const char* PublishedName;  // the enumeration's name in form files
    const char* TypedName;      // what the tool and SQL take
};

inline constexpr TLevelInfo kLevels[] = {
    {clReference, "clReference", "reference"},
    {clFastest, "clFastest", "fastest"},
    {clFast, "clFast", "fast"},
    {clNormal, "clNormal", "normal"},
    {clMax, "clMax", "max"},
};

constexpr int kLevelCount = static_cast<int>(std::size(kLevels));

constexpr bool LevelsInValueOrder() {
    for (int i = 0; i < kLevelCount; ++i)
        if (kLevels[i].Level != i) return false;
    return true;
}
static_assert(LevelsInValueOrder(), "kLevels is indexed by the level's value");

// What a compress call asks of a coder beyond the data, so that each method keeps one
// coder whatever it is asked for.
struct TCompressSettings {
    TCompressionLevel Level = clReference;
};

// The two entry points of the coder that runs a method.
struct TCoder {
    // Codes the whole input of the engine's run.
    void (*Compress)(TCodingEngine& engine, const TCompressSettings& settings) = nullptr;
    // Decodes until expectedSize bytes are produced or the coded data ends.
    void (*Expand)(TCodingEngine& engine, int32_t expectedSize) = nullptr;
};

// What a method is. Every other list of methods (the count, the identifiers, the names of
// form files, the tool and the SQL functions) is read from kMethods.
struct TMethodInfo {
    TCodingMethod Method;
    const char* ID;             // the three letters a header stores
    const char* PublishedName;  // the enumeration's name in form files
    const char* TypedName;      // what the tool and SQL take; nullptr: not chosen by name
    TCoder Coder;               // empty here: the library's table has it once registered
};

// One record per method, in the order of their values. An application's own method is
// coded by its handlers, so nothing can choose it by name.
inline constexpr TMethodInfo kMethods[] = {
    {coNone, "NON", "coNone", "none", {}}, {coRLE, "RLE", "coRLE", "rle", {}},
    {coLZH, "LZH", "coLZH", "lzh", {}},    {coCustom, "CUS", "coCustom", nullptr, {}},
    {coLZH5, "LH5", "coLZH5", "lh5", {}},
};

constexpr int kMethodCount = static_cast<int>(std::size(kMethods));

constexpr bool MethodsInValueOrder() {
    for (int i = 0; i < kMethodCount; ++i)
        if (kMethods[i].Method != i) return false;
    return true;
}
static_assert(MethodsInValueOrder(), "kMethods is indexed by the method's value");

// Three-letter identifiers of the methods, indexed by the method's value.
inline constexpr auto MethodIDs = [] {
    std::array<const char*, kMethodCount> ids{};
    for (int i = 0; i < kMethodCount; ++i) ids[i] = kMethods[i].ID;
    return ids;
}();

enum TBrevixArchiveType : uint8_t { caSingle = 0, caMulti = 1 };

// Direction of a coding run, and the operation on whose behalf OnCheckFile is called.
enum TCProcessMode : uint8_t { cmCompress = 0, cmExpand = 1, cmDelete = 2 };

constexpr char kSignature[5] = {'Z', 'A', 'V', 'O', 0x1A};
constexpr int32_t kHeaderSize = 21;
constexpr int32_t kLockedFlag = 2;

#pragma pack(push, 1)
// Header of a compressed single stream and of an archive.
struct BREVIX_API TBrevixHeader {
    char Signature[5];
    char CompressID[3];
    int32_t OriginalSize;
    uint8_t ArchiveType;
    int32_t Checksum;
    int32_t LockFlag;
};

// Header of one archive entry; the entry name follows it.
struct BREVIX_API TArchiveEntryHeader {
    int16_t NameLength;
    uint32_t FileDate;
    uint16_t Attributes;
    int32_t OriginalSize;
    int32_t CompressedSize;
    uint8_t Method;
    int32_t Checksum;
    int32_t LockFlag;
};
#pragma pack(pop)

static_assert(sizeof(TBrevixHeader) == 21, "stream header is 21 bytes");
static_assert(sizeof(TArchiveEntryHeader) == 25, "entry header is 25 bytes");

// One entry of an archive as a scan lists it.
class BREVIX_API TArchiveEntryInfo : public vcl::TObject {
public:
    uint32_t FileDate = 0;
    uint16_t Attributes = 0;
    int32_t OriginalSize = 0;
    int32_t CompressedSize = 0;
    TCodingMethod Method = coNone;
    int32_t Checksum = 0;
    int32_t HeaderOffset = 0;
    bool Locked = false;
};

// Event handler types. In/out parameters are references.
using TCustomCompressEvent = std::function<void(vcl::TStream& dest, vcl::TStream& source, std::string& CompressID,
                                                int32_t& Outputsize, int32_t& checksum)>;
using TCustomExpandEvent = std::function<void(vcl::TStream& dest, vcl::TStream& source, int32_t Sourcesize,
                                              int32_t Destsize, const std::string& CompressID, int32_t& checksum)>;
using TRecognizeEvent = std::function<void(const std::string& CompressID, bool& recognized)>;
using TShowProgressEvent = std::function<void(int32_t& PercentageDone)>;
using TFilenameCheckEvent = std::function<void(std::string& filepath, TCProcessMode mode)>;

// part as a percentage of whole, in the exact integer steps of the stored formats.
BREVIX_API int32_t PercentOf(int32_t part, int32_t whole);

}  // namespace brevix
