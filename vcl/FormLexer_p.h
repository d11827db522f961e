// The tokens of text form files, and the quoting of strings in them.
#pragma once

#include <cstdint>
#include <string>
#include "vcl/Export.h"

namespace vcl {

enum TFormTokenKind { ftEnd, ftSymbol, ftIdentifier, ftInteger, ftFloat, ftString };

struct VCL_API TFormToken {
    TFormTokenKind Kind = ftEnd;
    std::string Text;  // identifier (dotted names included), symbol, or the decoded string
    int64_t Integer = 0;
    double Float = 0;
    int Line = 1;
};

// Splits form-file text into tokens. Line breaks separate tokens like other white space.
// Errors raise EReadError naming the line.
class VCL_API TFormLexer {
public:
    explicit TFormLexer(std::string text);
    const TFormToken& Current() const { return FToken; }
    void Next();
    bool IsSymbol(char c) const { return FToken.Kind == ftSymbol && FToken.Text[0] == c; }
    // Whether the current token is the identifier word, ignoring case.
    bool IsWord(const char* word) const;
    [[noreturn]] void Error(const std::string& what) const { ErrorAt(FToken.Line, what); }
    [[noreturn]] static void ErrorAt(int line, const std::string& what);
    // The current token for messages: 'end', end of file, a string...
    std::string Describe() const;

private:
    void ReadNumber();
    void ReadString();
    std::string FText;
    size_t FPos = 0;
    int FLine = 1;
    TFormToken FToken;
};

// A byte string in the quoted form: 'It''s', control characters as #13 outside quotes,
// '' when empty.
VCL_API std::string QuoteFormString(const std::string& value);

}  // namespace vcl
