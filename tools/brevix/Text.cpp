/*
 * Turns raw bytes into text for display, JSON or hex. Printable, ValidUtf8 and JsonString walk
 * their input the same way: DecodeUtf8 gives the length of the sequence at the current index and
 * the loop steps over it; where the bytes are invalid, the first and last step over one byte and
 * ValidUtf8 gives up. Nothing is kept between calls.
 */
#include "Text.h"

#include <cstdint>
#include <cstdio>

namespace brevix::cli {

namespace {

// Length of the valid UTF-8 sequence at bytes[i] and its code point, or 0 when invalid.
size_t DecodeUtf8(const std::string& bytes, size_t i, uint32_t& codePoint) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
    const uint8_t lead = byte(i);
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // The lead byte gives the length, the first payload bits and the smallest code point that
    // needs that length. C3 A9 starts with 3 and becomes 3 << 6 | 0x29 = 0xE9; C0 80 gives 0,
    // below its minimum of 0x80, and is refused.
    size_t length;
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (i + length > bytes.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

std::string Format(const char* format, unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

std::string Printable(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        uint32_t codePoint = 0;
        const size_t length = DecodeUtf8(bytes, i, codePoint);
        if (length == 0) {
            out += Format("\\x%02x", static_cast<uint8_t>(bytes[i]));
            ++i;
            continue;
        }
        if (codePoint == '\n') out += "\\n";
        else if (codePoint == '\t') out += "\\t";
        else if (codePoint < 0x20 || codePoint == 0x7F) out += Format("\\x%02x", codePoint);
        else if (codePoint >= 0x80 && codePoint < 0xA0) out += Format("\\u%04x", codePoint);
        else out.append(bytes, i, length);
        i += length;
    }
    return out;
}

bool ValidUtf8(const std::string& bytes) {
    for (size_t i = 0; i < bytes.size();) {
        uint32_t codePoint = 0;
        const size_t length = DecodeUtf8(bytes, i, codePoint);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string JsonString(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size();) {
        uint32_t codePoint = 0;
        const size_t length = DecodeUtf8(bytes, i, codePoint);
        if (length == 0) {
            // One replacement per bad byte: a text cut off after E2 82 gives two, as the length
            // check fails at E2 and 82 cannot be a lead byte.
            out += "\\ufffd";
            ++i;
            continue;
        }
        // JSON itself demands escapes only for the quote, the backslash and codes below 0x20; DEL
        // and C1 are escaped as well.
        if (codePoint == '"') out += "\\\"";
        else if (codePoint == '\\') out += "\\\\";
        else if (codePoint == '\n') out += "\\n";
        else if (codePoint == '\t') out += "\\t";
        else if (codePoint < 0x20 || codePoint == 0x7F || (codePoint >= 0x80 && codePoint < 0xA0))
            out += Format("\\u%04x", codePoint);
        else out.append(bytes, i, length);
        i += length;
    }
    return out;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    // With unsigned char the byte FF prints as ff; a negative signed char would be widened and
    // print as ffffffff.
    for (unsigned char c : bytes) out += Format("%02x", c);
    return out;
}

}  // namespace brevix::cli
