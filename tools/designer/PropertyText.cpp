#include "PropertyText.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "vcl/Exceptions.h"
#include "vcl/FileRoutines.h"
#include "vcl/Packages.h"

namespace designer {

namespace {

void Collect(vcl::TPersistent& Object, const std::string& Prefix, std::vector<TPropertyRow>& Rows, int Depth) {
    for (const vcl::TPropInfo* p : Object.ClassInfo().AllProperties()) {
        if (p->Kind == vcl::pkEvent) continue;
        if (p->Kind == vcl::pkObject) {
            vcl::TPersistent* inner = p->GetObject(Object);
            if (inner != nullptr && Depth < 4) Collect(*inner, Prefix + p->Name + ".", Rows, Depth + 1);
            continue;
        }
        Rows.push_back({Prefix + p->Name, p, &Object});
    }
}

std::string Trim(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

int64_t ParseInteger(const std::string& Text, const vcl::TPropInfo& Info) {
    const std::string t = Trim(Text);
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (t.empty() || *end != '\0' || errno == ERANGE || v < Info.MinValue || v > Info.MaxValue)
        throw vcl::EConvertError("'" + Text + "' is not a valid value of " + Info.Name);
    return v;
}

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
    Collect(Component, "", rows, 0);
    return rows;
}

std::string PropertyText(const TPropertyRow& Row) {
    const vcl::TPropInfo& p = *Row.Info;
    vcl::TPersistent& o = *Row.Object;
    switch (p.Kind) {
        case vcl::pkInteger: return std::to_string(p.GetOrdinal(o));
        case vcl::pkBoolean: return p.GetOrdinal(o) != 0 ? "True" : "False";
        case vcl::pkEnumeration: {
            const int64_t v = p.GetOrdinal(o);
            return v >= 0 && v < static_cast<int64_t>(p.Names.size()) ? p.Names[static_cast<size_t>(v)]
                                                                      : std::to_string(v);
        }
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
        case vcl::pkObject:
        case vcl::pkEvent: return {};
    }
    return {};
}

void SetPropertyText(vcl::TComponent& Component, vcl::TComponent& Root, const std::string& Path,
                     const std::string& Text) {
    for (const TPropertyRow& row : EditableProperties(Component)) {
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
            case vcl::pkString: p.SetString(o, Text); return;
            case vcl::pkFloat: {
                const std::string t = Trim(Text);
                char* end = nullptr;
                const double v = std::strtod(t.c_str(), &end);
                if (t.empty() || *end != '\0') throw vcl::EConvertError("'" + Text + "' is not a number");
                p.SetFloat(o, v);
                return;
            }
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
            case vcl::pkStrings: {
                std::vector<std::string> lines;
                std::istringstream in(Text);
                for (std::string line; std::getline(in, line);) lines.push_back(line);
                p.SetStrings(o, lines);
                return;
            }
            case vcl::pkObject:
            case vcl::pkEvent: break;
        }
    }
    throw vcl::EComponentError(Component.ClassName() + " has no property " + Path + " that the designer edits");
}

}  // namespace designer
