// The abstract list of strings that string lists and editor lines share, with the
// platform's text form: every line ends in CR LF.
#pragma once

#include <string>
#include <vector>

#include "vcl/Export.h"
#include "vcl/Persistent.h"

namespace vcl {

class TStream;

// Stored in form files as a nested object's Strings property: Lines.Strings = ( 'a' 'b' ).
class VCL_API TStrings : public TPersistent {
public:
    VCL_CLASS_INFO

    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual void Put(int index, std::string value) = 0;
    virtual void Insert(int index, std::string s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int Add(std::string s);

    // All lines, each followed by CR LF.
    std::string Text() const;
    // Replaces the lines; CR LF, a lone LF and a lone CR each end a line.
    virtual void SetText(const std::string& text);

    // Reads the rest of the stream, from its position, as text.
    virtual void LoadFromStream(TStream& stream);
    // Writes Text() at the stream's position.
    virtual void SaveToStream(TStream& stream) const;

    void AddStrings(const TStrings& other);
    // All lines at once (the stored Strings property).
    std::vector<std::string> Texts() const;
    void SetTexts(const std::vector<std::string>& texts);
    // From another list: replaces the lines by copies of its lines. Other sources are
    // asked to fill this list (a blob field writes its text into it).
    void Assign(const TPersistent& source) override;
};

}  // namespace vcl
