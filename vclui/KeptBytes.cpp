/*
 * Converts between byte strings and QString so that bytes which are not valid UTF-8 survive the
 * round trip. Each stray byte becomes a lone low surrogate, 0xDC00 plus the byte, and is turned
 * back into that byte on the way out. This stays unambiguous because SequenceLength refuses
 * encoded surrogates, so valid input cannot produce a lone one.
 */
#include "vclui/KeptBytes_p.h"

#include <cstdint>

namespace vcl {

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;

// Length of the well-formed UTF-8 sequence at S[I], or 0.
size_t SequenceLength(std::string_view S, size_t I, uint32_t& C) {
    const auto at = [&](size_t k) { return static_cast<uint8_t>(S[k]); };
    const uint8_t lead = at(I);
    size_t extra = 0;
    uint32_t min = 0;
    if (lead < 0x80) {
        C = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) extra = 1, C = lead & 0x1Fu, min = 0x80;
    else if ((lead & 0xF0) == 0xE0) extra = 2, C = lead & 0x0Fu, min = 0x800;
    else if ((lead & 0xF8) == 0xF0) extra = 3, C = lead & 0x07u, min = 0x10000;
    else return 0;
    // The last continuation byte must lie inside S; a sequence cut off by the end is not well
    // formed.
    if (I + extra >= S.size()) return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const uint8_t t = at(I + k);
        if ((t & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        C = (C << 6) | (t & 0x3Fu);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80. Accepting them would
    // write back fewer bytes than were read.
    if (C < min || C > 0x10FFFF || (C >= 0xD800 && C <= 0xDFFF)) return 0;
    return extra + 1;
}

void AppendUtf8(std::string& Out, uint32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

}  // namespace

QString BytesToEditorString(std::string_view Bytes) {
    QString out;
    out.reserve(static_cast<qsizetype>(Bytes.size()));
    size_t i = 0;
    while (i < Bytes.size()) {
        uint32_t c = 0;
        const size_t n = SequenceLength(Bytes, i, c);
        if (n == 0) {
            // Only bytes from 0x80 up can be out of a sequence.
            out += QChar(static_cast<char16_t>(kKeptByteBase + static_cast<uint8_t>(Bytes[i])));
            // Only one byte is skipped, so the next gets its own chance: E2 41 gives 0xDCE2
            // followed by a plain A.
            ++i;
        } else if (c >= 0x10000) {
            out += QChar(QChar::highSurrogate(c));
            out += QChar(QChar::lowSurrogate(c));
            i += n;
        } else {
            out += QChar(static_cast<char16_t>(c));
            i += n;
        }
    }
    return out;
}

std::string EditorStringToBytes(const QString& Text) {
    std::string out;
    out.reserve(static_cast<size_t>(Text.size()) + static_cast<size_t>(Text.size()) / 4);
    const qsizetype n = Text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = Text[i].unicode();
        // Pairs are tested first, since their low half may lie in the kept-byte range.
        if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(Text[i + 1].unicode())) {
            AppendUtf8(out, QChar::surrogateToUcs4(u, Text[i + 1].unicode()));
            ++i;
        } else if (u >= kKeptByteBase + 0x80 && u <= kKeptByteBase + 0xFF) {
            out += static_cast<char>(u - kKeptByteBase);
        } else if (QChar::isSurrogate(u)) {
            // Other lone surrogates have no valid UTF-8 form, so the replacement character is
            // written.
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

}  // namespace vcl
