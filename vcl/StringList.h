// An ordered list of byte strings, each with an optional owned object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/Exceptions.h"
#include "vcl/Persistent.h"

namespace vcl {

// Stored in form files as a nested object's Strings property: Lines.Strings = ( 'a' 'b' ).
class TStringList : public TPersistent {
public:
    VCL_CLASS_INFO

    TStringList() = default;
    TStringList(std::initializer_list<std::string> items);

    int Count() const { return static_cast<int>(FItems.size()); }
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void SetString(int index, std::string value);
    // The object attached to a string, or nullptr; the list owns it.
    TObject* Objects(int index) const;

    int Add(std::string s);
    int AddObject(std::string s, std::unique_ptr<TObject> object);
    void Insert(int index, std::string s);
    // Appends copies of another list's strings (objects are not shared).
    void AddStrings(const TStringList& other);
    // Replaces the contents by copies of another list's strings.
    void Assign(const TStringList& other);
    // Takes the strings of another string list; other sources raise EConvertError.
    void Assign(const TPersistent& source) override;
    // All strings at once (the stored Strings property).
    std::vector<std::string> Texts() const;
    void SetTexts(const std::vector<std::string>& texts);
    void Delete(int index);
    void Clear() { FItems.clear(); }
    // Index of the first string equal to s ignoring ASCII letter case, or -1.
    int IndexOf(const std::string& s) const;
    // Releases the object attached to a string, leaving the string in place.
    void FreeObject(int index);

private:
    struct Item {
        std::string Text;
        std::unique_ptr<TObject> Object;
    };
    void CheckIndex(int index) const;
    std::vector<Item> FItems;
};

}  // namespace vcl
