/*
 * Keeps an ordered vector of items, each pairing a text with an object that the item owns. Methods
 * taking an index go through CheckIndex, which raises Exception for a bad one. Replacing a text
 * leaves its object attached, whereas deleting the item or clearing the list destroys both.
 */
#include "vcl/StringList.h"

#include "vcl/FileRoutines.h"
#include "vcl/Properties.h"

namespace vcl {

const TClassInfo& TStringList::StaticClassInfo() {
    static const TClassInfo info("TStringList", &TStrings::StaticClassInfo(), {});
    return info;
}

TStringList::TStringList(std::initializer_list<std::string> items) {
    for (const auto& s : items) Add(s);
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

const std::string& TStringList::Strings(int index) const {
    CheckIndex(index);
    // The reference points into the vector, so adding, inserting or deleting items can invalidate
    // it.
    return FItems[static_cast<size_t>(index)].Text;
}

void TStringList::SetString(int index, std::string value) {
    CheckIndex(index);
    FItems[static_cast<size_t>(index)].Text = std::move(value);
}

TObject* TStringList::Objects(int index) const {
    CheckIndex(index);
    return FItems[static_cast<size_t>(index)].Object.get();
}

int TStringList::Add(std::string s) { return AddObject(std::move(s), nullptr); }

int TStringList::AddObject(std::string s, std::unique_ptr<TObject> object) {
    FItems.push_back(Item{std::move(s), std::move(object)});
    return Count() - 1;
}

void TStringList::Insert(int index, std::string s) {
    // An index equal to Count() is valid here and appends, though CheckIndex would refuse it: with
    // 3 items, 3 appends and 4 raises.
    if (index < 0 || index > Count()) CheckIndex(index);
    FItems.insert(FItems.begin() + index, Item{std::move(s), nullptr});
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    // Erasing also destroys the attached object and moves later items down by one index.
    FItems.erase(FItems.begin() + index);
}

int TStringList::IndexOf(const std::string& s) const {
    for (int i = 0; i < Count(); ++i)
        if (CompareText(FItems[static_cast<size_t>(i)].Text, s) == 0) return i;
    return -1;
}

void TStringList::FreeObject(int index) {
    CheckIndex(index);
    FItems[static_cast<size_t>(index)].Object.reset();
}

}  // namespace vcl
