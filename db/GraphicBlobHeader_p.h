// The eight bytes that precede a bitmap in the plain value of a picture column.
#pragma once

#include <cstdint>
#include "db/Export.h"

namespace brevix {

#pragma pack(push, 1)
struct BREVIXDB_API TGraphicBlobHeader {
    uint16_t Count;
    uint16_t Kind;
    int32_t ImageBytes;  // bitmap bytes after the header
};
#pragma pack(pop)
static_assert(sizeof(TGraphicBlobHeader) == 8, "picture header is 8 bytes");

constexpr uint16_t kGraphicBlobCount = 1;
constexpr uint16_t kGraphicBlobKind = 0x0100;

}  // namespace brevix
