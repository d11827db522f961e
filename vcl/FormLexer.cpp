/*
 * Turns form text into tokens on demand, one ahead of the caller, and quotes strings for the way
 * back. Next skips white space, looks at the first character and either takes an identifier or
 * symbol itself or hands over to ReadNumber or ReadString, which leave their result in FToken.
 * FPos and FLine advance together through the text, and a token once passed cannot be read again.
 * Malformed input raises EReadError through ErrorAt.
 */
#include "vcl/FormLexer_p.h"

#include <charconv>
#include <cstring>

#include "vcl/CodePages.h"
#include "vcl/Exceptions.h"
#include "vcl/FileRoutines.h"

namespace vcl {

namespace {

// Quotes a piece of the text for a message (built by append: g++ 12 warns falsely on
// the operator+ chains).
std::string Quoted(const std::string& text) {
    std::string s(1, '\'');
    // Takes at most 64 bytes, so a huge token cannot flood a message.
    s.append(text, 0, 64);
    s += '\'';
    return s;
}

bool IsIdentStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// A character code in a string (#233, #$E9): a byte below 256, UTF-8 above.
void AppendCode(std::string& out, uint32_t code) {
    // #233 appends the single byte E9; from #256 on, a code goes through AppendUtf8 and takes
    // several bytes.
    if (code < 0x100) out += static_cast<char>(code);
    else AppendUtf8(out, code);
}

}  // namespace

TFormLexer::TFormLexer(std::string text) : FText(std::move(text)) {
    // Editors that save UTF-8 may put a byte-order mark first; it is no part of the text.
    if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
    // Current is therefore valid right after construction, and a malformed first token already
    // raises here.
    Next();
}

void TFormLexer::ErrorAt(int line, const std::string& what) {
    throw EReadError("Line " + std::to_string(line) + ": " + what);
}

bool TFormLexer::IsWord(const char* word) const {
    // The kind is tested first, so the quoted string 'end' is not taken for the word end.
    return FToken.Kind == ftIdentifier && CompareText(FToken.Text, word) == 0;
}

std::string TFormLexer::Describe() const {
    switch (FToken.Kind) {
        case ftEnd: return "end of file";
        case ftSymbol:
        case ftIdentifier: return Quoted(FToken.Text);
        case ftInteger:
        case ftFloat: return "a number";
        case ftString: return "a string";
    }
    return "?";
}

// Replaces the current token; references obtained from Current see the new one, so callers copy
// what they need before calling this. At the end of the text it keeps yielding ftEnd.
void TFormLexer::Next() {
    for (;;) {
        while (FPos < FText.size() && (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\r')) ++FPos;
        if (FPos < FText.size() && FText[FPos] == '\n') {
            ++FLine;
            ++FPos;
            continue;
        }
        break;
    }
    FToken = TFormToken();
    // No token spans a line break, so the line where it starts serves for errors anywhere inside
    // it.
    FToken.Line = FLine;
    if (FPos >= FText.size()) return;
    const char c = FText[FPos];
    if (IsIdentStart(c)) {
        const size_t start = FPos;
        // Dotted names (Font.Size) are one token; every part must be an identifier.
        for (;;) {
            while (FPos < FText.size() && IsIdentChar(FText[FPos])) ++FPos;
            // The dot joins only when an identifier start follows. In "Font." the dot stays
            // behind, and the next call rejects it as an invalid character.
            if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsIdentStart(FText[FPos + 1])) {
                ++FPos;
                continue;
            }
            break;
        }
        FToken.Kind = ftIdentifier;
        FToken.Text = FText.substr(start, FPos - start);
    } else if (IsDigit(c) || c == '$' ||
               ((c == '-' || c == '+') && FPos + 1 < FText.size() &&
                (IsDigit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
        // A sign belongs to the number only when a digit or '$' follows directly; otherwise '+'
        // becomes the symbol that joins strings.
        ReadNumber();
    } else if (c == '\'' || c == '#') {
        ReadString();
    } else if (std::strchr("=:[](),+{}<>", c) != nullptr) {
        FToken.Kind = ftSymbol;
        FToken.Text = std::string(1, c);
        ++FPos;
    } else {
        // Goes through unsigned char so that bytes from 128 up print as positive codes.
        const auto byte = static_cast<unsigned char>(c);
        std::string what = "invalid character ";
        if (byte >= 32 && byte < 127) what += Quoted(std::string(1, c));
        else what.append("#").append(std::to_string(byte));
        Error(what);
    }
}

// Reads a '$' hexadecimal integer, a decimal integer or a float, starting at an optional sign. The
// caller has checked that a digit or '$' comes next.
void TFormLexer::ReadNumber() {
    const size_t start = FPos;
    bool negative = false;
    if (FText[FPos] == '-' || FText[FPos] == '+') negative = FText[FPos++] == '-';
    if (FText[FPos] == '$') {
        const size_t digits = ++FPos;
        while (FPos < FText.size() && IsHexDigit(FText[FPos])) ++FPos;
        uint64_t value = 0;
        auto r = std::from_chars(FText.data() + digits, FText.data() + FPos, value, 16);
        // Rejects a '$' without digits and magnitudes above INT64_MAX, which also keeps the
        // negation below from overflowing: -$FF gives -255.
        if (FPos == digits || r.ec != std::errc() || value > static_cast<uint64_t>(INT64_MAX))
            Error("invalid number '" + FText.substr(start, FPos - start).substr(0, 32) + "'");
        FToken.Kind = ftInteger;
        FToken.Integer = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    } else {
        bool isFloat = false;
        while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
        if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsDigit(FText[FPos + 1])) {
            isFloat = true;
            ++FPos;
            while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
        }
        if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
            size_t p = FPos + 1;
            if (p < FText.size() && (FText[p] == '-' || FText[p] == '+')) ++p;
            // The exponent counts only with a digit in it: 12e3 is a float, while in 12e the 'e'
            // is left for the check at the end to reject.
            if (p < FText.size() && IsDigit(FText[p])) {
                isFloat = true;
                FPos = p;
                while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
            }
        }
        // from_chars takes no leading '+'.
        const size_t from = FText[start] == '+' ? start + 1 : start;
        const char* first = FText.data() + from;
        const char* last = FText.data() + FPos;
        if (isFloat) {
            // from_chars ignores the locale, so the decimal separator is a dot on every system. A
            // value out of range, such as 1e999, is an error.
            auto r = std::from_chars(first, last, FToken.Float);
            if (r.ec != std::errc() || r.ptr != last)
                Error("invalid number '" + FText.substr(start, FPos - start).substr(0, 32) + "'");
            FToken.Kind = ftFloat;
        } else {
            auto r = std::from_chars(first, last, FToken.Integer);
            if (r.ec != std::errc() || r.ptr != last)
                Error("number out of range '" + FText.substr(start, FPos - start).substr(0, 32) + "'");
            FToken.Kind = ftInteger;
        }
    }
    // A number must not run into a letter, digit or underscore: 12ab fails here, with '12a' in the
    // message.
    if (FPos < FText.size() && IsIdentChar(FText[FPos]))
        Error("invalid number '" + FText.substr(start, FPos + 1 - start).substr(0, 32) + "'");
}

void TFormLexer::ReadString() {
    // Quoted parts and #codes follow one another without spaces: 'a'#13#10'b'.
    std::string value;
    for (;;) {
        if (FPos < FText.size() && FText[FPos] == '\'') {
            ++FPos;
            for (;;) {
                // Strings end on the line they start on; longer ones are written as parts joined
                // by '+'.
                if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r') Error("unterminated string");
                if (FText[FPos] == '\'') {
                    // A doubled quote stands for one quote and does not end the part.
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
                        value += '\'';
                        FPos += 2;
                        continue;
                    }
                    ++FPos;
                    break;
                }
                value += FText[FPos++];
            }
        } else if (FPos < FText.size() && FText[FPos] == '#') {
            ++FPos;
            int base = 10;
            if (FPos < FText.size() && FText[FPos] == '$') {
                base = 16;
                ++FPos;
            }
            const size_t digits = FPos;
            while (FPos < FText.size() && (base == 16 ? IsHexDigit(FText[FPos]) : IsDigit(FText[FPos]))) ++FPos;
            uint32_t code = 0;
            auto r = std::from_chars(FText.data() + digits, FText.data() + FPos, code, base);
            // Catches '#' without digits, a code too large for 32 bits and anything above the last
            // Unicode code point.
            if (FPos == digits || r.ec != std::errc() || code > 0x10FFFF) Error("invalid character code in a string");
            AppendCode(value, code);
        } else {
            break;
        }
    }
    FToken.Kind = ftString;
    FToken.Text = std::move(value);
}

// The counterpart of ReadString: reading the result gives back the same bytes. Control bytes leave
// the quotes, so a, tab, b becomes 'a'#9'b', and bytes from 128 up stay inside them unchanged.
std::string QuoteFormString(const std::string& value) {
    if (value.empty()) return "''";
    std::string out;
    bool inQuotes = false;
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            if (inQuotes) out += '\'';
            inQuotes = false;
            out += '#';
            out += std::to_string(byte);
        } else {
            if (!inQuotes) out += '\'';
            inQuotes = true;
            if (c == '\'') out += '\'';
            out += c;
        }
    }
    // Open only when the last byte was a printable one; after a trailing #code there is nothing to
    // close.
    if (inQuotes) out += '\'';
    return out;
}

}  // namespace vcl
