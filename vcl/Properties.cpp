/*
 * Decides which properties need storing and looks up classes, properties and value names. Class
 * descriptions are linked through FParent up to a null parent and hold only their own properties,
 * so lookups climb from the descendant and the nearest declaration wins.
 */
#include "vcl/Properties.h"

#include "vcl/FileRoutines.h"

namespace vcl {

bool TPropInfo::IsStored(TPersistent& obj) const {
    // The predicate can only veto: when it returns true, the rule of the kind still applies.
    if (Stored && !Stored(obj)) return false;
    switch (Kind) {
        case pkInteger:
        case pkBoolean:
        case pkEnumeration:
        case pkSet: return !HasDefault || GetOrdinal(obj) != DefaultOrdinal;
        case pkString: return !HasDefault || GetString(obj) != DefaultString;
        case pkFloat: return !HasDefault || GetFloat(obj) != DefaultFloat;
        case pkComponent: return GetComponent(obj) != nullptr;
        case pkObject: return GetObject(obj) != nullptr;
        // The default of a list is the empty list, so NoDefault makes even that one stored.
        case pkStrings: return !HasDefault || !GetStrings(obj).empty();
        case pkEvent: return EventAssigned(obj);
    }
    return false;
}

std::string TPropInfo::ValueName(int64_t value) const {
    if (ValueNames != nullptr)
        for (const TIntegerName& n : *ValueNames)
            if (n.Value == value) return n.Name;
    return {};
}

bool TPropInfo::ValueOfName(const std::string& name, int64_t& value) const {
    if (ValueNames != nullptr)
        for (const TIntegerName& n : *ValueNames)
            if (CompareText(n.Name, name) == 0) {
                // Set only on a match; otherwise the caller's variable keeps its content.
                value = n.Value;
                return true;
            }
    return false;
}

TClassInfo::TClassInfo(std::string name, const TClassInfo* parent, TPropertyTable properties, TComponentFactory factory)
    : FName(std::move(name)), FParent(parent), FProperties(std::move(properties)), FFactory(factory) {}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const {
    // Starts at this class, so a class inherits from itself. Descriptions are compared by address,
    // which relies on one object per class.
    for (const TClassInfo* c = this; c != nullptr; c = c->FParent)
        if (c == &other) return true;
    return false;
}

TComponent* TClassInfo::CreateComponent(TComponent* owner) const {
    if (FFactory == nullptr) throw EClassNotFound("Class " + FName + " cannot be created");
    return FFactory(owner);
}

const TPropInfo* TClassInfo::FindProperty(const std::string& name) const {
    for (const TClassInfo* c = this; c != nullptr; c = c->FParent)
        for (const TPropInfo& p : c->FProperties)
            if (CompareText(p.Name, name) == 0) return &p;
    return nullptr;
}

// The chain is collected upward and walked in reverse to put ancestors first. If a parent has A
// and B and its child declares A again and adds C, the result is B, A, C. The pointers refer to
// the descriptions' own tables.
std::vector<const TPropInfo*> TClassInfo::AllProperties() const {
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* c = this; c != nullptr; c = c->FParent) chain.push_back(c);
    std::vector<const TPropInfo*> result;
    // A property that a descendant declares again under the same name is the
    // descendant's, as FindProperty finds it: the ancestor's is left out.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const TPropInfo& p : (*it)->FProperties)
            if (FindProperty(p.Name) == &p) result.push_back(&p);
    return result;
}

}  // namespace vcl
