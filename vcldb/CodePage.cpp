/*
 * Converts text between UTF-8 and code page 1252, and normalises line breaks. Decoding maps each
 * stored byte to a code point and writes it as UTF-8; encoding reads code points back, checking
 * them, and looks up their byte. Both directions share one table for 0x80 to 0x9F, so a change to
 * it affects reading and writing alike. Any code page other than 1252 is passed through unchanged.
 */
#include "vcldb/CodePage.h"

#include <cstdint>
#include <cstdio>

namespace vcl {

namespace {

// 0x80..0x9F of code page 1252; the five unassigned bytes map to the C1 control with
// the same number so that every byte survives a round trip.
constexpr uint16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The lead byte tells the length and each following byte carries six bits. U+20AC takes the
// three-byte form: E2, 82, AC.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Next code point of UTF-8 text, or false at a malformed sequence.
bool NextUtf8(const std::string& s, size_t& i, uint32_t& c) {
    // The caller must pass i below the size. It advances only on success, so after a failure it
    // still marks the start of the bad sequence.
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t lead = b(i);
    int extra = 0;
    uint32_t min = 0;
    if (lead < 0x80) { c = lead; ++i; return true; }
    if ((lead & 0xE0) == 0xC0) { extra = 1; c = lead & 0x1F; min = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { extra = 2; c = lead & 0x0F; min = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { extra = 3; c = lead & 0x07; min = 0x10000; }
    else return false;
    // Index i + extra is the last byte needed, so a sequence cut off by the end of the text is
    // refused before it is read.
    if (i + static_cast<size_t>(extra) >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
        const uint8_t t = b(i + static_cast<size_t>(k));
        if ((t & 0xC0) != 0x80) return false;
        c = (c << 6) | (t & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values
    // above U+10FFFF are refused too.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
    return true;
}

}  // namespace

bool IsSupportedCodePage(int codePage) { return codePage == cpWindows1252 || codePage == cpUTF8; }

std::string DecodeText(const std::string& stored, int codePage) {
    if (codePage != cpWindows1252) return stored;
    std::string out;
    out.reserve(stored.size() + stored.size() / 8);
    for (const char ch : stored) {
        // The unsigned cast matters: where char is signed, bytes from 0x80 up would be negative
        // and pass the first test. From 0xA0 up the byte equals its code point, so E9 becomes C3
        // A9.
        const auto b = static_cast<uint8_t>(ch);
        if (b < 0x80) out += ch;
        else if (b < 0xA0) AppendUtf8(out, k1252High[b - 0x80]);
        else AppendUtf8(out, b);
    }
    return out;
}

// The result is built aside and moved into stored at the end, so a failure leaves stored
// untouched.
bool EncodeText(const std::string& text, int codePage, std::string& stored, std::string& problem) {
    if (codePage != cpWindows1252) {
        stored = text;
        return true;
    }
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint32_t c = 0;
        const size_t at = i;
        if (!NextUtf8(text, i, c)) {
            problem = "the text is not valid UTF-8 (byte " + std::to_string(at) + ")";
            return false;
        }
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        int byte = -1;
        // The index gives the byte: U+20AC is entry 0, so 0x80, and U+0178 is entry 31, so 0x9F.
        // U+0080 is not in the table and is refused.
        for (int k = 0; k < 32; ++k)
            if (k1252High[k] == c) byte = 0x80 + k;
        if (byte < 0) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "U+%04X", c);
            problem = std::string("the character ") + buf + " has no place in code page 1252";
            return false;
        }
        out += static_cast<char>(byte);
    }
    stored = std::move(out);
    return true;
}

std::string ToCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        // The test looks at the input, not the output, so two LFs in a row each gain a CR.
        // Existing CR LF pairs and lone CRs stay, and a second pass changes nothing.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace vcl
