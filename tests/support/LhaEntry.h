// Test helper: wraps coded data in a minimal LHA archive (one level-0 entry) so that
// public LHA tools can extract it.
#pragma once

#include <cstdint>
#include <string>

namespace brevix::test {

// CRC-16 as LHA stores it (reflected polynomial 0xA001, initial value 0).
inline uint16_t LhaCrc16(const std::string& data) {
    uint16_t crc = 0;
    for (unsigned char c : data) {
        crc ^= c;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

// One level-0 entry named `name` with method `method` ("-lh1-", "-lh5-") holding
// `coded`, the coded form of `original`, followed by the end-of-archive byte.
inline std::string MakeLhaArchive(const std::string& name, const std::string& method, const std::string& coded,
                                  const std::string& original) {
    std::string h;
    auto put32 = [&h](uint32_t v) {
        for (int i = 0; i < 4; ++i) h.push_back(static_cast<char>(v >> (8 * i)));
    };
    h += method;
    put32(static_cast<uint32_t>(coded.size()));
    put32(static_cast<uint32_t>(original.size()));
    put32(0x5A210000u);  // 2025-01-01 00:00:00 as DOS time (low word) and date (high word)
    h.push_back(0x20);   // archive attribute
    h.push_back(0);      // header level 0
    h.push_back(static_cast<char>(name.size()));
    h += name;
    const uint16_t crc = LhaCrc16(original);
    h.push_back(static_cast<char>(crc & 0xFF));
    h.push_back(static_cast<char>(crc >> 8));
    unsigned sum = 0;
    for (unsigned char c : h) sum += c;
    std::string out;
    out.push_back(static_cast<char>(h.size()));
    out.push_back(static_cast<char>(sum & 0xFF));
    out += h;
    out += coded;
    out.push_back(0);
    return out;
}

}  // namespace brevix::test
