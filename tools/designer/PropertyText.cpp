/*
 * Turns published properties into text rows and back. One recursive walk over the class tables
 * feeds both the property list and the event list, and its rows hold plain pointers to the object
 * with the value and to the listed component, so a row must not outlive either. Reading goes
 * straight through a row. Writing walks the component anew, finds the row by its dotted name, then
 * parses the text according to the property's kind; text that fails to parse raises before the
 * setter is reached.
 */
#include "PropertyText.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "vcl/Exceptions.h"
#include "vcl/FileRoutines.h"
#include "vcl/Packages.h"

namespace designer {

namespace {

// Walks the properties of Object in class table order and appends a row for those that match
// Events. Prefix is the dotted path so far: an object property Font holding Size gives the row
// "Font.Size". Component stays the listed component all the way down, while Object changes to the
// inner one, because values are read from the inner object but event names are kept by the
// component.
void Collect(vcl::TComponent& Component, vcl::TPersistent& Object, const std::string& Prefix, bool Events,
             std::vector<TPropertyRow>& Rows, int Depth) {
    for (const vcl::TPropInfo* p : Object.ClassInfo().AllProperties()) {
        if (p->Kind == vcl::pkObject) {
            vcl::TPersistent* inner = p->GetObject(Object);
            // The depth limit ends the recursion even if objects refer back to each other. The
            // component itself is depth 0, so a row's name has at most four dots. An object
            // property that is null adds nothing.
            if (inner != nullptr && Depth < 4)
                Collect(Component, *inner, Prefix + p->Name + ".", Events, Rows, Depth + 1);
            continue;
        }
        // Both sides are booleans: with Events true this keeps events, with false everything that
        // is not one.
        if ((p->Kind == vcl::pkEvent) == Events) Rows.push_back({Prefix + p->Name, p, &Object, &Component});
    }
}

// Tests plain ASCII ranges, so the answer does not depend on the locale and accented letters are
// refused.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Names are tried before digits, so a named value can be typed as it is shown. Text that is
// neither a name nor starts like a number gets an error offering a sample name, if the property
// has names.
int64_t ParseInteger(const std::string& Text, const vcl::TPropInfo& Info) {
    const std::string t = Trim(Text);
    int64_t named = 0;
    if (Info.ValueOfName(t, named)) return named;
    if (Info.ValueNames != nullptr && !t.empty() && !(t[0] >= '0' && t[0] <= '9') && t[0] != '-' && t[0] != '+')
        throw vcl::EConvertError("'" + Text + "' is not a valid value of " + Info.Name +
                                 " (a number or a name such as " + Info.ValueNames->front().Name + ")");
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // The end pointer must reach the end of the text, so "12px" fails, and so does "0x10", since
    // base 10 stops at the x. Empty text needs its own test because there the end pointer is at
    // the terminator too.
    if (t.empty() || *end != '\0' || errno == ERANGE || v < Info.MinValue || v > Info.MaxValue)
        throw vcl::EConvertError("'" + Text + "' is not a valid value of " + Info.Name);
    return v;
}

// The position in Names is the ordinal: with Names a, b, c the text "b" gives 1. The error lists
// the known names.
int64_t NameIndex(const std::string& Text, const vcl::TPropInfo& Info) {
    for (size_t i = 0; i < Info.Names.size(); ++i)
        if (vcl::CompareText(Info.Names[i], Trim(Text)) == 0) return static_cast<int64_t>(i);
    std::string known;
    for (const std::string& n : Info.Names) known += (known.empty() ? "" : ", ") + n;
    throw vcl::EConvertError("'" + Text + "' is not a valid value of " + Info.Name + " (" + known + ")");
}

}  // namespace

std::vector<TPropertyRow> EditableProperties(vcl::TComponent& Component) {
    std::vector<TPropertyRow> rows;
    Collect(Component, Component, "", false, rows, 0);
    return rows;
}

std::vector<TPropertyRow> EventProperties(vcl::TComponent& Component) {
    std::vector<TPropertyRow> rows;
    Collect(Component, Component, "", true, rows, 0);
    return rows;
}

std::string PropertyText(const TPropertyRow& Row) {
    const vcl::TPropInfo& p = *Row.Info;
    vcl::TPersistent& o = *Row.Object;
    switch (p.Kind) {
        // A value without a name falls back to decimal.
        case vcl::pkInteger: {
            const int64_t v = p.GetOrdinal(o);
            const std::string name = p.ValueName(v);
            return name.empty() ? std::to_string(v) : name;
        }
        case vcl::pkBoolean: return p.GetOrdinal(o) != 0 ? "True" : "False";
        // An ordinal outside the name table is shown as a number instead of indexing past the
        // table.
        case vcl::pkEnumeration: {
            const int64_t v = p.GetOrdinal(o);
            return v >= 0 && v < static_cast<int64_t>(p.Names.size()) ? p.Names[static_cast<size_t>(v)]
                                                                      : std::to_string(v);
        }
        // Bit i stands for Names[i]: with Names a, b, c the value 5 (binary 101) gives "[a, c]",
        // and 0 gives "[]". The bound of 64 keeps the shift within the width of the value.
        case vcl::pkSet: {
            const int64_t v = p.GetOrdinal(o);
            std::string s;
            for (size_t i = 0; i < p.Names.size() && i < 64; ++i)
                if ((v >> i) & 1) s += (s.empty() ? "" : ", ") + p.Names[i];
            return "[" + s + "]";
        }
        case vcl::pkString: return p.GetString(o);
        case vcl::pkFloat: {
            std::ostringstream s;
            s << p.GetFloat(o);
            return s.str();
        }
        case vcl::pkComponent: {
            vcl::TComponent* c = p.GetComponent(o);
            return c != nullptr ? c->Name() : std::string();
        }
        case vcl::pkStrings: {
            std::string s;
            for (const std::string& line : p.GetStrings(o)) s += (s.empty() ? "" : "\n") + line;
            return s;
        }
        // The handler name is looked up in the component by the row's full dotted name, the same
        // key SetPropertyText stores it under.
        case vcl::pkEvent: return Row.Component != nullptr ? Row.Component->EventHandlerName(Row.Name) : std::string();
        case vcl::pkObject: return {};
    }
    return {};
}

void SetPropertyText(vcl::TComponent& Component, vcl::TComponent& Root, const std::string& Path,
                     const std::string& Text) {
    // Events go after the properties, and the first row whose name matches decides.
    std::vector<TPropertyRow> rows = EditableProperties(Component);
    for (TPropertyRow& row : EventProperties(Component)) rows.push_back(row);
    for (const TPropertyRow& row : rows) {
        if (vcl::CompareText(row.Name, Path) != 0) continue;
        const vcl::TPropInfo& p = *row.Info;
        vcl::TPersistent& o = *row.Object;
        switch (p.Kind) {
            case vcl::pkInteger: p.SetOrdinal(o, ParseInteger(Text, p)); return;
            case vcl::pkBoolean: {
                const std::string t = Trim(Text);
                if (vcl::CompareText(t, "True") == 0) p.SetOrdinal(o, 1);
                else if (vcl::CompareText(t, "False") == 0) p.SetOrdinal(o, 0);
                else throw vcl::EConvertError("'" + Text + "' is not a valid value of " + p.Name + " (True, False)");
                return;
            }
            case vcl::pkEnumeration: p.SetOrdinal(o, NameIndex(Text, p)); return;
            // Reverses the set text: "[a, c]" loses its brackets, splits at the comma and sets
            // bits 0 and 2, which is 5. Blank items are skipped, so "[]" gives 0. The mask is
            // complete before it is stored, so an unknown name leaves the property as it was.
            case vcl::pkSet: {
                std::string t = Trim(Text);
                if (t.size() < 2 || t.front() != '[' || t.back() != ']')
                    throw vcl::EConvertError("'" + Text + "' is not a set: write [a, b]");
                int64_t mask = 0;
                std::istringstream items(t.substr(1, t.size() - 2));
                for (std::string item; std::getline(items, item, ',');)
                    if (!Trim(item).empty()) mask |= int64_t{1} << NameIndex(item, p);
                p.SetOrdinal(o, mask);
                return;
            }
            // Strings are stored untrimmed, since spaces at either end may be part of the value.
            case vcl::pkString: p.SetString(o, Text); return;
            case vcl::pkFloat: {
                const std::string t = Trim(Text);
                char* end = nullptr;
                const double v = std::strtod(t.c_str(), &end);
                if (t.empty() || *end != '\0') throw vcl::EConvertError("'" + Text + "' is not a number");
                p.SetFloat(o, v);
                return;
            }
            // Root is compared by name separately from the lookup among its components, so a
            // property can refer to the form itself. Blank text leaves target null, which clears
            // the reference. A refusal by SetComponent becomes an error naming the class wanted.
            case vcl::pkComponent: {
                const std::string name = Trim(Text);
                vcl::TComponent* target = nullptr;
                if (!name.empty()) {
                    target = vcl::CompareText(name, Root.Name()) == 0 ? &Root : Root.FindComponent(name);
                    if (target == nullptr)
                        throw vcl::EConvertError("There is no component named " + name + " on the form");
                }
                if (!p.SetComponent(o, target))
                    throw vcl::EConvertError(name + " is not a " + p.ComponentClass().ClassName() + " and cannot be " +
                                             p.Name);
                return;
            }
            // A final line break adds no extra line: "a\nb\n" gives two lines, and empty text
            // gives none.
            case vcl::pkStrings: {
                std::vector<std::string> lines;
                std::istringstream in(Text);
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                p.SetStrings(o, lines);
                return;
            }
            case vcl::pkEvent: {
                const std::string name = Trim(Text);
                if (!name.empty() && !IsIdentifier(name))
                    throw vcl::EConvertError("'" + Text + "' is not a handler name for " + p.Name +
                                             ": write letters, digits and _");
                // Goes to the component under the row's name, not through the property's own
                // setter as the other kinds do.
                Component.SetEventHandlerName(row.Name, name);
                return;
            }
            // Collect makes no row for an object property, so a path that names the object alone
            // ends at the error below.
            case vcl::pkObject: break;
        }
    }
    throw vcl::EComponentError(Component.ClassName() + " has no property " + Path + " that the designer edits");
}

}  // namespace designer
