// Class descriptions and published properties.
//
// Each class that stores properties declares VCL_CLASS_INFO in its body and defines its
// description once, with its own properties only (the parent's are inherited):
//
//   const vcl::TClassInfo& TGadget::StaticClassInfo() {
//       static const vcl::TClassInfo info("TGadget", &vcl::TComponent::StaticClassInfo(), {
//           vcl::IntegerProperty<TGadget>("Size", &TGadget::Size, &TGadget::SetSize, 10),
//           vcl::BooleanProperty<TGadget>("Shared", &TGadget::Shared, &TGadget::SetShared),
//           vcl::EnumProperty<TGadget>("Method", &TGadget::Method, &TGadget::SetMethod, MethodNames, 0),
//           vcl::ComponentProperty<TGadget>("Source", &TGadget::Source, &TGadget::SetSource),
//           vcl::ObjectProperty<TGadget>("Lines", &TGadget::Lines),
//           vcl::EventProperty<TGadget>("OnChange", &TGadget::OnChange),
//       }, vcl::ComponentFactory<TGadget>);
//       return info;
//   }
//
// Getters and setters are member functions (or callables taking the object); the value
// type comes from the getter. A property is written to a form file when its value differs
// from its default; NoDefault() makes it always written, StoredWhen() decides per object.
// Components that a form file names must be registered (vcl/ClassRegistry.h).
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "vcl/Export.h"
#include "vcl/Persistent.h"

namespace vcl {

class TComponent;

enum TPropKind {
    pkInteger,      // a signed or unsigned integer type; stored as a number
    pkBoolean,      // stored as True or False
    pkEnumeration,  // stored by value name (coLZH5)
    pkString,       // a byte string; stored quoted ('It''s', #13 for control characters)
    pkSet,          // a bit mask over named elements; stored as [a, b]
    pkFloat,        // a double
    pkComponent,    // a reference to another component, stored by name, resolved after reading
    pkObject,       // a persistent object held by the owner (Font, Lines); its own properties are
                    // stored with dotted names (Font.Size = 10)
    pkStrings,      // a list of strings; stored as ( 'a' 'b' )
    pkEvent,        // an event, stored as the name of a handler registered with the root
};

// A name that a value of an integer property goes by (clRed for a colour).
struct TIntegerName {
    std::string Name;
    int64_t Value = 0;
};

// One published property. The accessors of its kind are set; the others stay empty.
struct VCL_API TPropInfo {
    std::string Name;
    TPropKind Kind = pkInteger;

    // Integers, booleans (0/1), enumerations (ordinal) and sets (bit i = element i).
    std::function<int64_t(TPersistent&)> GetOrdinal;
    std::function<void(TPersistent&, int64_t)> SetOrdinal;
    int64_t MinValue = 0;
    int64_t MaxValue = 0;
    std::vector<std::string> Names;  // enumeration values or set elements, by ordinal
    // Integers only: names some values have (colours, cursors), which a form file and a
    // property editor may give instead of the number. The table outlives the property.
    const std::vector<TIntegerName>* ValueNames = nullptr;

    std::function<std::string(TPersistent&)> GetString;
    std::function<void(TPersistent&, const std::string&)> SetString;

    std::function<double(TPersistent&)> GetFloat;
    std::function<void(TPersistent&, double)> SetFloat;

    std::function<TComponent*(TPersistent&)> GetComponent;
    // Returns false, changing nothing, when the component is not of the property's class.
    std::function<bool(TPersistent&, TComponent*)> SetComponent;
    // The class a reference must have (asked for lazily: a class may refer to itself).
    const TClassInfo& (*ComponentClass)() = nullptr;

    std::function<TPersistent*(TPersistent&)> GetObject;

    std::function<std::vector<std::string>(TPersistent&)> GetStrings;
    std::function<void(TPersistent&, const std::vector<std::string>&)> SetStrings;

    std::function<bool(TPersistent&)> EventAssigned;
    // Returns false, changing nothing, when the handler is not of the event's type.
    std::function<bool(TPersistent&, const std::any&)> SetEvent;

    bool HasDefault = true;
    int64_t DefaultOrdinal = 0;
    double DefaultFloat = 0;
    std::string DefaultString;
    std::function<bool(TPersistent&)> Stored;  // empty: stored by the default rule

    // Always written, whatever the value (the value has no default).
    TPropInfo NoDefault() && {
        HasDefault = false;
        return std::move(*this);
    }
    // Written only when the predicate says so (and the value differs from the default).
    TPropInfo StoredWhen(std::function<bool(TPersistent&)> predicate) && {
        Stored = std::move(predicate);
        return std::move(*this);
    }
    // Never written (still read when a file sets it).
    TPropInfo NotStored() && {
        Stored = [](TPersistent&) { return false; };
        return std::move(*this);
    }

    // An integer whose values have names (see ValueNames).
    TPropInfo NamedValues(const std::vector<TIntegerName>& names) && {
        ValueNames = &names;
        return std::move(*this);
    }
    // The name of an integer value; empty when it has none.
    std::string ValueName(int64_t value) const;
    // The value of a name, ignoring case; false when the property has no such name.
    bool ValueOfName(const std::string& name, int64_t& value) const;

    // Whether a writer stores this property of obj. Objects are always visited; their
    // own properties decide. Events also need a handler name (see TComponent).
    bool IsStored(TPersistent& obj) const;
};

using TPropertyTable = std::vector<TPropInfo>;
using TComponentFactory = TComponent* (*)(TComponent* owner);

// Creates a component of class C owned by owner; the factory of a TClassInfo.
template <class C>
TComponent* ComponentFactory(TComponent* owner) {
    return new C(owner);
}

// The description of one class. Created once per class (a function-local static), so
// descriptions are ready whenever a class is first used.
class VCL_API TClassInfo {
public:
    TClassInfo(std::string name, const TClassInfo* parent, TPropertyTable properties,
               TComponentFactory factory = nullptr);
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const std::string& ClassName() const { return FName; }
    const TClassInfo* ClassParent() const { return FParent; }
    bool InheritsFrom(const TClassInfo& other) const;
    // Whether a reader can create objects of the class (components with a factory).
    bool CanCreate() const { return FFactory != nullptr; }
    // A new component of this class owned by owner; EClassNotFound when it has no factory.
    TComponent* CreateComponent(TComponent* owner) const;

    const TPropertyTable& OwnProperties() const { return FProperties; }
    // The property of this class or an ancestor, by name ignoring case; nullptr if none.
    const TPropInfo* FindProperty(const std::string& name) const;
    // Every property, the most distant ancestor's first.
    std::vector<const TPropInfo*> AllProperties() const;

private:
    std::string FName;
    const TClassInfo* FParent;
    TPropertyTable FProperties;
    TComponentFactory FFactory;
};

// ---- property builders ----

namespace detail {

template <class C, class G>
using PropValue = std::remove_cvref_t<std::invoke_result_t<G, C&>>;

template <class T>
struct IsStdFunction : std::false_type {};
template <class R, class... A>
struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

template <class C, class G, class S>
TPropInfo Ordinal(std::string name, TPropKind kind, G get, S set, int64_t def) {
    using V = PropValue<C, G>;
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = kind;
    p.DefaultOrdinal = def;
    p.GetOrdinal = [get](TPersistent& o) { return static_cast<int64_t>(std::invoke(get, static_cast<C&>(o))); };
    p.SetOrdinal = [set](TPersistent& o, int64_t v) { std::invoke(set, static_cast<C&>(o), static_cast<V>(v)); };
    return p;
}

}  // namespace detail

template <class C, class G, class S>
TPropInfo IntegerProperty(std::string name, G get, S set, int64_t def = 0) {
    using V = detail::PropValue<C, G>;
    static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool>, "an integer property needs an integer getter");
    static_assert(sizeof(V) < 8 || std::is_signed_v<V>, "64-bit unsigned values do not fit a stored integer");
    TPropInfo p = detail::Ordinal<C>(std::move(name), pkInteger, get, set, def);
    p.MinValue = static_cast<int64_t>(std::numeric_limits<V>::min());
    p.MaxValue = static_cast<int64_t>(std::numeric_limits<V>::max());
    return p;
}

template <class C, class G, class S>
TPropInfo BooleanProperty(std::string name, G get, S set, bool def = false) {
    static_assert(std::is_same_v<detail::PropValue<C, G>, bool>, "a boolean property needs a bool getter");
    TPropInfo p = detail::Ordinal<C>(std::move(name), pkBoolean, get, set, def ? 1 : 0);
    p.MaxValue = 1;
    return p;
}

// names[i] is the name of the value with ordinal i.
template <class C, class G, class S>
TPropInfo EnumProperty(std::string name, G get, S set, std::vector<std::string> names, int64_t def = 0) {
    static_assert(std::is_enum_v<detail::PropValue<C, G>> || std::is_integral_v<detail::PropValue<C, G>>,
                  "an enumeration property needs an enum getter");
    TPropInfo p = detail::Ordinal<C>(std::move(name), pkEnumeration, get, set, def);
    p.MaxValue = static_cast<int64_t>(names.size()) - 1;
    p.Names = std::move(names);
    return p;
}

// The getter returns a bit mask (an unsigned integer); bit i stands for names[i].
template <class C, class G, class S>
TPropInfo SetProperty(std::string name, G get, S set, std::vector<std::string> names, uint64_t def = 0) {
    using V = detail::PropValue<C, G>;
    static_assert(std::is_integral_v<V> && std::is_unsigned_v<V>, "a set property needs an unsigned mask getter");
    TPropInfo p = detail::Ordinal<C>(std::move(name), pkSet, get, set, static_cast<int64_t>(def));
    p.Names = std::move(names);
    return p;
}

template <class C, class G, class S>
TPropInfo StringProperty(std::string name, G get, S set, std::string def = {}) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = pkString;
    p.DefaultString = std::move(def);
    p.GetString = [get](TPersistent& o) { return std::string(std::invoke(get, static_cast<C&>(o))); };
    p.SetString = [set](TPersistent& o, const std::string& v) { std::invoke(set, static_cast<C&>(o), v); };
    return p;
}

template <class C, class G, class S>
TPropInfo FloatProperty(std::string name, G get, S set, double def = 0) {
    using V = detail::PropValue<C, G>;
    static_assert(std::is_floating_point_v<V>, "a float property needs a floating-point getter");
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = pkFloat;
    p.DefaultFloat = def;
    p.GetFloat = [get](TPersistent& o) { return static_cast<double>(std::invoke(get, static_cast<C&>(o))); };
    p.SetFloat = [set](TPersistent& o, double v) { std::invoke(set, static_cast<C&>(o), static_cast<V>(v)); };
    return p;
}

// The getter returns T* for a component class T; only components of class T (or derived)
// are accepted. T must declare VCL_CLASS_INFO (for its name in messages).
template <class C, class G, class S>
TPropInfo ComponentProperty(std::string name, G get, S set) {
    using Ptr = detail::PropValue<C, G>;
    static_assert(std::is_pointer_v<Ptr>, "a component property needs a pointer getter");
    using T = std::remove_cv_t<std::remove_pointer_t<Ptr>>;
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = pkComponent;
    p.ComponentClass = &T::StaticClassInfo;
    p.GetComponent = [get](TPersistent& o) -> TComponent* { return std::invoke(get, static_cast<C&>(o)); };
    p.SetComponent = [set](TPersistent& o, TComponent* v) {
        T* typed = nullptr;
        if (v != nullptr) {
            typed = dynamic_cast<T*>(v);
            if (typed == nullptr) return false;
        }
        std::invoke(set, static_cast<C&>(o), typed);
        return true;
    };
    return p;
}

// A persistent object that the owner holds for its whole life; the getter returns it by
// reference or pointer.
template <class C, class G>
TPropInfo ObjectProperty(std::string name, G get) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = pkObject;
    p.GetObject = [get](TPersistent& o) -> TPersistent* {
        decltype(auto) r = std::invoke(get, static_cast<C&>(o));
        if constexpr (std::is_pointer_v<std::remove_cvref_t<decltype(r)>>) return r;
        else return &r;
    };
    return p;
}

template <class C, class G, class S>
TPropInfo StringsProperty(std::string name, G get, S set) {
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = pkStrings;
    p.GetStrings = [get](TPersistent& o) { return std::vector<std::string>(std::invoke(get, static_cast<C&>(o))); };
    p.SetStrings = [set](TPersistent& o, const std::vector<std::string>& v) {
        std::invoke(set, static_cast<C&>(o), v);
    };
    return p;
}

// An event: a std::function data member of a component class. Handlers bound to it from
// a form file must be registered with exactly this std::function type.
template <class C, class F>
TPropInfo EventProperty(std::string name, F C::*member) {
    static_assert(detail::IsStdFunction<F>::value, "an event is a std::function member");
    TPropInfo p;
    p.Name = std::move(name);
    p.Kind = pkEvent;
    p.EventAssigned = [member](TPersistent& o) { return static_cast<bool>(static_cast<C&>(o).*member); };
    p.SetEvent = [member](TPersistent& o, const std::any& handler) {
        const F* fn = std::any_cast<F>(&handler);
        if (fn == nullptr) return false;
        static_cast<C&>(o).*member = *fn;
        return true;
    };
    return p;
}

}  // namespace vcl
