/*
 * Turns a component tree into form-file text. FormToText runs one FormWriter, which goes depth
 * first from the root: header line, stored properties, children, then "end". The text gathers in a
 * single string shared by the recursive calls. A non-finite float, an enumeration value without a
 * name or too deep nesting raises EWriteError before TWriter has written anything to its stream.
 */
#include <charconv>
#include <cmath>
#include <unordered_set>

#include "vcl/FormFiles.h"
#include "vcl/FormLexer_p.h"
#include "vcl/Properties.h"

namespace vcl {

namespace {

// Nested objects that point back at their holders, or children that list their own
// parents, would otherwise recurse forever.
constexpr int kMaxObjectDepth = 16;
// Going past this limit raises an error, while going past the one above silently leaves the deeper
// properties out.
constexpr int kMaxNesting = 100;

std::string FloatText(const std::string& name, double value) {
    // Without this check infinity would come out as "inf.0".
    if (!std::isfinite(value)) throw EWriteError("Cannot store " + name + ": the value is not a finite number");
    char buffer[64];
    auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, r.ptr);
    // A float keeps a point or exponent so that it reads back as a float.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// Bit i selects Names[i]: mask 5 over a, b, c gives "[a, c]", and mask 0 gives "[]". Bits without
// a name are dropped, and the bound of 64 keeps the shift defined.
std::string SetText(const TPropInfo& p, uint64_t mask) {
    std::string text = "[";
    for (size_t i = 0; i < p.Names.size() && i < 64; ++i)
        if (mask & (uint64_t{1} << i)) {
            if (text.size() > 1) text += ", ";
            text += p.Names[i];
        }
    return text + "]";
}

class FormWriter {
public:
    explicit FormWriter(TComponent& root) : FRoot(root) {}

    std::string Write() {
        WriteComponent(FRoot, 0);
        return std::move(FOut);
    }

private:
    void Indent(int depth) { FOut.append(static_cast<size_t>(depth) * 2, ' '); }

    void WriteComponent(TComponent& c, int depth) {
        if (depth > kMaxNesting) throw EWriteError("Cannot store " + c.Name() + ": components nested too deeply");
        Indent(depth);
        FOut += "object ";
        if (!c.Name().empty()) FOut += c.Name() + ": ";
        FOut += c.ClassName() + "\n";
        // The component is passed twice: as the holder asked for handler names, which stays the
        // same in nested objects, and as the object whose properties are read.
        WriteProperties(c, c, "", depth + 1, 0);
        // Each component once, even if two blocks claim it (it would not read back).
        c.GetChildren(
            [&](TComponent* child) {
                // Ownership is tested before the insert, so only children really written enter the
                // set. A child that another component owns is skipped together with everything
                // below it.
                if (child != nullptr && child != &FRoot && child->Owner() == &FRoot && FWritten.insert(child).second)
                    WriteComponent(*child, depth + 1);
            },
            &FRoot);
        Indent(depth);
        FOut += "end\n";
    }

    // Nested objects are flattened: the recursion keeps the indentation and lengthens the prefix,
    // so Size inside Font is written as "Font.Size" beside the component's own properties.
    void WriteProperties(TComponent& component, TPersistent& obj, const std::string& prefix, int depth,
                         int objectDepth) {
        for (const TPropInfo* p : obj.ClassInfo().AllProperties()) {
            const std::string name = prefix + p->Name;
            // A component in design state has the names of its handlers and no code for them.
            const bool named = p->Kind == pkEvent && component.HasState(csDesigning);
            // At design time an event is judged by its handler name alone; everything else follows
            // IsStored, which also rules out null objects and references before they are
            // dereferenced below.
            if (named ? component.EventHandlerName(name).empty() : !p->IsStored(obj)) continue;
            if (p->Kind == pkObject) {
                if (objectDepth < kMaxObjectDepth)
                    WriteProperties(component, *p->GetObject(obj), name + ".", depth, objectDepth + 1);
                continue;
            }
            std::string value;
            switch (p->Kind) {
                case pkInteger: value = std::to_string(p->GetOrdinal(obj)); break;
                case pkBoolean: value = p->GetOrdinal(obj) != 0 ? "True" : "False"; break;
                case pkEnumeration: {
                    const int64_t v = p->GetOrdinal(obj);
                    // With three names, ordinals 0 to 2 pass; anything else would index outside
                    // the table.
                    if (v < 0 || v >= static_cast<int64_t>(p->Names.size()))
                        throw EWriteError("Cannot store " + name + ": value " + std::to_string(v) + " has no name");
                    value = p->Names[static_cast<size_t>(v)];
                    break;
                }
                case pkSet: value = SetText(*p, static_cast<uint64_t>(p->GetOrdinal(obj))); break;
                case pkString: value = QuoteFormString(p->GetString(obj)); break;
                case pkFloat: value = FloatText(name, p->GetFloat(obj)); break;
                case pkComponent: {
                    // Only components of this root can be named in its file.
                    TComponent* ref = p->GetComponent(obj);
                    // This continue belongs to the property loop, so a reference that cannot be
                    // named leaves no line at all.
                    if (ref->Name().empty() || (ref != &FRoot && ref->Owner() != &FRoot)) continue;
                    value = ref->Name();
                    break;
                }
                case pkStrings: {
                    // Each string goes on its own line, one level deeper than the property: at
                    // depth 1 that is four spaces. An empty list gives "()".
                    value = "(";
                    for (const std::string& s : p->GetStrings(obj)) {
                        value += "\n";
                        value.append(static_cast<size_t>(depth + 1) * 2, ' ');
                        value += QuoteFormString(s);
                    }
                    value += ")";
                    break;
                }
                case pkEvent:
                    value = component.EventHandlerName(name);
                    // Outside design state IsStored only tells that a handler is assigned; one
                    // without a name cannot be stored.
                    if (value.empty()) continue;
                    break;
                case pkObject: break;
            }
            // Output starts only once the value is complete, so a skipped property leaves no
            // partial line.
            Indent(depth);
            FOut += name + " = " + value + "\n";
        }
    }

    TComponent& FRoot;
    std::string FOut;
    std::unordered_set<TComponent*> FWritten;
};

}  // namespace

void TWriter::WriteRootComponent(TComponent& root) {
    const std::string text = FormToText(root);
    FStream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

std::string FormToText(TComponent& root) { return FormWriter(root).Write(); }

}  // namespace vcl
