/*
 * Implements the text, stream and copy operations through the virtual Count, Get, Insert, Add and
 * Clear, so a concrete list supplies only the storage. Loading reads the remaining bytes into one
 * string and hands it to SetText, saving writes the result of Text, and assigning from another
 * list clears this one before AddStrings.
 */
#include "vcl/Strings.h"

#include <vector>

#include "vcl/Properties.h"
#include "vcl/Streams.h"

namespace vcl {

const TClassInfo& TStrings::StaticClassInfo() {
    static const TClassInfo info("TStrings", &TPersistent::StaticClassInfo(),
                                 {
                                     StringsProperty<TStrings>("Strings", &TStrings::Texts, &TStrings::SetTexts),
                                 });
    return info;
}

std::vector<std::string> TStrings::Texts() const {
    std::vector<std::string> texts;
    const int n = Count();
    texts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) texts.push_back(Get(i));
    return texts;
}

void TStrings::SetTexts(const std::vector<std::string>& texts) {
    Clear();
    for (const std::string& s : texts) Add(s);
}

int TStrings::Add(std::string s) {
    const int index = Count();
    // An override of Insert must not call this Add, or the two would recurse.
    Insert(index, std::move(s));
    return index;
}

std::string TStrings::Text() const {
    std::string text;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        text += Get(i);
        text += "\r\n";
    }
    return text;
}

void TStrings::SetText(const std::string& text) {
    Clear();
    size_t start = 0;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        if (text[i] == '\r' || text[i] == '\n') {
            Add(text.substr(start, i - start));
            // Takes CR LF as one line end. For example, "a\r\nb\n\nc" gives "a", "b", an empty
            // line and "c".
            if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Only an unterminated last line is left here, so text ending in a line end gains no extra
    // empty line.
    if (start < n) Add(text.substr(start));
}

void TStrings::LoadFromStream(TStream& stream) {
    // A position past the end makes this negative; it is treated as empty text, which clears the
    // list.
    const int64_t left = stream.Size() - stream.Position();
    std::string text(static_cast<size_t>(left > 0 ? left : 0), '\0');
    if (!text.empty()) stream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    SetText(text);
}

void TStrings::SaveToStream(TStream& stream) const {
    const std::string text = Text();
    stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStrings::AddStrings(const TStrings& other) {
    // Take the lines first: the other list may be this one.
    std::vector<std::string> lines;
    const int n = other.Count();
    lines.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) lines.push_back(other.Get(i));
    for (auto& line : lines) Add(std::move(line));
}

void TStrings::Assign(const TPersistent& source) {
    // Without this check, Clear would empty the source before its lines were copied.
    if (&source == this) return;
    if (const auto* other = dynamic_cast<const TStrings*>(&source)) {
        Clear();
        AddStrings(*other);
        return;
    }
    TPersistent::Assign(source);
}

}  // namespace vcl
