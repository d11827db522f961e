/*
 * Converts between a QTextDocument and the bytes it is stored as. Loading hands bytes that begin
 * as rich text to ReadRtf and decodes the rest in the code page; saving goes through WriteRtf or
 * encodes plain text. Line breaks are single LFs while text is worked on and CR LF in saved bytes.
 * The limits are checked before the document is touched, and saving plain text raises
 * EConvertError for a character the code page cannot hold.
 */
#include "vclui/RichTextStorage_p.h"

#include <QString>
#include <QTextDocument>

#include <cstdio>
#include <string>

#include "vcl/Exceptions.h"
#include "vclui/Controls.h"
#include "vclui/KeptBytes_p.h"
#include "vclui/RtfWriter_p.h"

namespace vcl {

namespace {

constexpr int kUtf8 = 65001;

QString DecodePlain(std::string_view bytes, int codePage) {
    // Bytes that are not UTF-8 (another program's code page) are kept for the way back.
    if (codePage == kUtf8) return BytesToEditorString(bytes);
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char b : bytes) text.append(QChar(DecodeStoredByte(codePage, static_cast<uint8_t>(b))));
    return text;
}

std::string Unstorable(char32_t c, int codePage) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    return std::string("The text holds a character that code page ") + std::to_string(codePage) +
           " cannot store: " + code;
}

std::string EncodePlain(const QString& text, int codePage) {
    if (codePage == kUtf8) {
        // A surrogate pair is stepped over as one character. Of the lone surrogates, just U+DC80
        // to U+DCFF pass on to EditorStringToBytes; U+D800 alone raises.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
            else if (c.isSurrogate() && !(c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF))
                throw EConvertError(Unstorable(c.unicode(), codePage));
        }
        return EditorStringToBytes(text);
    }
    // A page that is neither UTF-8 nor single-byte falls back to the default, and an error then
    // names the page really used.
    const int page = IsSingleByteCodePage(codePage) ? codePage : kDefaultCodePage;
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (const QChar c : text) {
        const int b = EncodeStoredChar(page, c.unicode());
        if (b < 0) throw EConvertError(Unstorable(c.unicode(), page));
        out += static_cast<char>(b);
    }
    return out;
}

}  // namespace

void LoadDocumentText(QTextDocument& document, std::string_view bytes, bool plainText, int codePage,
                      const TRtfLimits& limits) {
    if (!plainText && IsRichText(bytes)) {
        ReadRtf(bytes, document, limits);
        return;
    }
    // The byte count is tested, so an oversized text is refused before it is decoded.
    if (bytes.size() > static_cast<size_t>(limits.MaxCharacters))
        throw EOutOfResources("The text holds more than " + std::to_string(limits.MaxCharacters) + " characters");
    QString text = DecodePlain(bytes, codePage);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // SaveDocumentText ends the last line with a break too, so "a" and CR LF load as one
    // paragraph, not two.
    if (text.endsWith(u'\n')) text.chop(1);
    // Code points the document keeps for its own structure are not text.
    text.removeIf([](QChar c) {
        return (c.unicode() >= 0xFDD0 && c.unicode() <= 0xFDEF) || c == QChar::ObjectReplacementCharacter;
    });
    // Two breaks make three paragraphs, hence >= rather than >.
    if (text.count(u'\n') >= limits.MaxParagraphs)
        throw EOutOfResources("The text holds more than " + std::to_string(limits.MaxParagraphs) + " paragraphs");
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.setPlainText(text);
    document.setUndoRedoEnabled(undo);
}

std::string SaveDocumentText(const QTextDocument& document, bool plainText, int codePage) {
    if (!plainText) return WriteRtf(document, codePage);
    // Without this an empty document would be stored as a lone CR LF.
    if (document.isEmpty()) return {};
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    // The document's own markers of frames and objects are not text.
    text.remove(QChar(0xFDD0)).remove(QChar(0xFDD1)).remove(QChar::ObjectReplacementCharacter);
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    text.append(QStringLiteral("\r\n"));
    return EncodePlain(text, codePage);
}

}  // namespace vcl
