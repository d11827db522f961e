// An ordered list of byte strings, each with an optional owned object.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vcl/Exceptions.h"
#include "vcl/Export.h"
#include "vcl/Strings.h"

namespace vcl {

class VCL_API TStringList : public TStrings {
public:
    VCL_CLASS_INFO

    TStringList() = default;
    TStringList(std::initializer_list<std::string> items);

    int Count() const override { return static_cast<int>(FItems.size()); }
    std::string Get(int index) const override { return Strings(index); }
    void Put(int index, std::string value) override { SetString(index, std::move(value)); }
    const std::string& Strings(int index) const;
    const std::string& operator[](int index) const { return Strings(index); }
    void SetString(int index, std::string value);
    // The object attached to a string, or nullptr; the list owns it.
    TObject* Objects(int index) const;

    int Add(std::string s) override;
    int AddObject(std::string s, std::unique_ptr<TObject> object);
    void Insert(int index, std::string s) override;
    // AddStrings and Assign copy strings only: objects are not shared.
    using TStrings::AddStrings;
    using TStrings::Assign;
    void Delete(int index) override;
    void Clear() override { FItems.clear(); }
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
