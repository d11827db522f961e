// Test helper: takes the coded data of the first entry out of an LHA archive written by
// a public archiver (header levels 0, 1 and 2).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brevix::test {

struct LhaMember {
    std::string method;  // "-lh5-", "-lh0-", ...
    uint32_t originalSize = 0;
    std::string coded;
};

inline std::optional<LhaMember> ReadFirstLhaMember(const std::string& archive) {
    auto u8 = [&](size_t at) -> uint32_t { return static_cast<unsigned char>(archive[at]); };
    auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (archive.size() < 24) return std::nullopt;
    LhaMember m;
    m.method = archive.substr(2, 5);
    const uint32_t packed = u32(7);
    m.originalSize = u32(11);
    const uint32_t level = u8(20);
    size_t data = 0;
    uint32_t dataSize = packed;
    if (level == 0 || level == 1) {
        data = 2 + u8(0);
        if (level == 1) {
            // Extended headers follow the base header and count towards the packed size.
            for (uint32_t next = u16(data - 2); next != 0; data += next, next = u16(data + next - 2)) {
                if (data + next > archive.size() || next > dataSize) return std::nullopt;
                dataSize -= next;
            }
        }
    } else if (level == 2) {
        data = u16(0);
    } else {
        return std::nullopt;
    }
    if (data + dataSize > archive.size()) return std::nullopt;
    m.coded = archive.substr(data, dataSize);
    return m;
}

}  // namespace brevix::test
