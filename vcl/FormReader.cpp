/*
 * Builds a component tree from form text and holds the entry points around it for streams, strings
 * and files. TFormReading descends recursively: ReadBody handles a block, ReadChild creates a
 * component for each inner object, and ReadProperty parses a value, finds the property through the
 * class information and lets Apply check and set it. References wait in FFixups until the text is
 * read; then ResolveFixups runs and loading ends for each component. A failure at any stage passes
 * through Run, which undoes the creation of components. WriteFormFile and BindEventHandler stand
 * apart from that path.
 */
#include <algorithm>

#include "vcl/ClassRegistry.h"
#include "vcl/FileRoutines.h"
#include "vcl/FormFiles.h"
#include "vcl/FormLexer_p.h"
#include "vcl/Properties.h"

namespace vcl {

namespace {

// Deeper nesting than any real form, shallow enough for the reader's recursion.
constexpr int kMaxNesting = 100;
// Form files are text written by people and designers; anything larger is not one.
constexpr int64_t kMaxFormSize = 64 << 20;

// The form a value has in the text, decided without knowing the property; Apply later matches it
// against the property's kind.
enum TValueKind { vkInteger, vkFloat, vkString, vkIdentifier, vkSet, vkList };

// One parsed value, with the fields that Kind does not use left at their defaults. Apply
// initialises one by position, so the order of the fields matters.
struct TFormValue {
    TValueKind Kind = vkInteger;
    int64_t Integer = 0;
    double Float = 0;
    std::string Text;                // string or identifier
    std::vector<std::string> Items;  // set elements or list strings
    // Line of the value's first token, which may lie below the property's name.
    int Line = 0;

    std::string Describe() const {
        switch (Kind) {
            case vkInteger: return "the number " + std::to_string(Integer);
            case vkFloat: return "a floating-point number";
            case vkString: return "a string";
            case vkIdentifier: return "'" + Text.substr(0, 64) + "'";
            case vkSet: return "a set";
            case vkList: return "a list";
        }
        return "?";
    }
};

// Keeps the list of components a read created, dropping those destroyed meanwhile (by
// their owner or by another component), so a failed read frees each exactly once.
class TCreatedComponents : public TComponent {
public:
    // Has no owner: it lives inside a TFormReading and must not be freed by a component.
    TCreatedComponents() : TComponent(nullptr) {}
    ~TCreatedComponents() override {
        // The newest first: each link is then the last of this component's list.
        for (auto it = FList.rbegin(); it != FList.rend(); ++it) RemoveFreeNotification(*it);
    }
    // Asks for a notification with each entry, so a component destroyed during the read drops out
    // through Notification.
    void Add(TComponent* c) {
        FList.push_back(c);
        FreeNotification(c);
    }
    // Deleting one component may destroy others, whose notifications shorten FList, so the loop
    // looks at the list afresh each time instead of iterating. Entry and link are removed before
    // the delete so that c does not report back here.
    void FreeAll() {
        while (!FList.empty()) {
            TComponent* c = FList.back();
            FList.pop_back();
            RemoveFreeNotification(c);
            delete c;
        }
    }

protected:
    void Notification(TComponent* c, TOperation operation) override {
        if (operation == opRemove) FList.erase(std::remove(FList.begin(), FList.end(), c), FList.end());
        TComponent::Notification(c, operation);
    }

private:
    std::vector<TComponent*> FList;
};

// A component reference waiting for the whole text to be read. Object and Property are borrowed;
// Line and PropertyPath serve the error messages.
struct TFixup {
    TPersistent* Object;
    const TPropInfo* Property;
    std::string Name;
    std::string PropertyPath;
    int Line;
};

}  // namespace

// One read of one text into one root. The state is not reset between runs, so each read needs a
// new instance.
class TFormReading {
public:
    // The lexer reads its first token here, so an error in that token is raised before Run has
    // touched the root's state.
    TFormReading(std::string text, TComponent& root) : FLexer(std::move(text)), FRoot(root) {}

    void Run() {
        FRoot.FComponentState |= csLoading | csReading;
        try {
            ReadRoot();
            ResolveFixups();
            // Every component leaves the reading state before the first EndLoading, so code run by
            // one Loaded finds none of the others still marked as reading.
            for (TComponent* c : FLoaded) c->FComponentState &= ~static_cast<uint32_t>(csReading);
            // Loaded may raise; the components not reached yet must not stay loading.
            size_t next = 0;
            try {
                for (; next < FLoaded.size(); ++next) FLoaded[next]->EndLoading();
            } catch (...) {
                // next still indexes the component that raised, so clearing starts after it: with
                // five components and a failure at index 2, indexes 3 and 4 are cleared.
                for (++next; next < FLoaded.size(); ++next)
                    FLoaded[next]->FComponentState &= ~static_cast<uint32_t>(csLoading);
                throw;
            }
        } catch (...) {
            // Reached for errors in parsing, in fixups and in Loaded alike. The root is only
            // unmarked, since the caller owns it; the components created here are freed.
            FRoot.FComponentState &= ~static_cast<uint32_t>(csLoading | csReading);
            FCreated.FreeAll();
            throw;
        }
    }

private:
    // Runs a setter or constructor of the component's own; its errors become read errors
    // that name the line, so a bad file always ends in EReadError (EClassNotFound stays).
    template <class F>
    void Guarded(int line, F&& action) {
        try {
            // An EFilerError, which includes the reader's own errors, passes unchanged so that it
            // does not get a second line prefix. Exceptions not derived from Exception pass as
            // well.
            action();
        } catch (const EFilerError&) {
            throw;
        } catch (const Exception& e) {
            TFormLexer::ErrorAt(line, e.Message());
        }
    }

    std::string ExpectIdentifier(const char* what) {
        if (FLexer.Current().Kind != ftIdentifier)
            FLexer.Error(std::string(what) + " expected but " + FLexer.Describe() + " found");
        // Copied before Next replaces the token.
        std::string text = FLexer.Current().Text;
        FLexer.Next();
        return text;
    }

    // object [Name:] TClass
    void ReadHeader(std::string& name, std::string& className) {
        if (FLexer.IsWord("inherited") || FLexer.IsWord("inline"))
            FLexer.Error("inherited and inline objects are not supported");
        if (!FLexer.IsWord("object")) FLexer.Error("'object' expected but " + FLexer.Describe() + " found");
        FLexer.Next();
        // The first identifier is taken as the name until a ':' confirms it. In "object TBrevix"
        // none follows, so it moves to className and the name ends up empty.
        name = ExpectIdentifier("component name");
        if (FLexer.IsSymbol(':')) {
            FLexer.Next();
            className = ExpectIdentifier("class name");
        } else {
            className = std::move(name);
            name.clear();
        }
        // The lexer joins dotted names into one token, but a dot in a component name would clash
        // with property paths and references, which Apply accepts only without one.
        if (name.find('.') != std::string::npos) FLexer.Error("invalid component name '" + name.substr(0, 64) + "'");
    }

    void ReadRoot() {
        const int line = FLexer.Current().Line;
        std::string name, className;
        ReadHeader(name, className);
        // The class is compared with the root that was passed in, not looked up in the registry,
        // because the root already exists.
        if (CompareText(className, FRoot.ClassName()) != 0)
            TFormLexer::ErrorAt(line, "an object of class " + FRoot.ClassName() + " expected but " +
                                          className.substr(0, 64) + " found");
        // This comparison is case-sensitive, so a name that differs only in case is still set,
        // while an identical one causes no rename.
        if (!name.empty() && name != FRoot.Name()) Guarded(line, [&] { FRoot.SetName(name); });
        // Entered before the body is read, which puts the root first in the loading order.
        FLoaded.push_back(&FRoot);
        ReadBody(FRoot, name.empty() ? className : name, line, 0);
        if (FLexer.Current().Kind != ftEnd) FLexer.Error("end of file expected but " + FLexer.Describe() + " found");
    }

    // Properties and inner objects up to the block's 'end'.
    void ReadBody(TComponent& component, const std::string& label, int startLine, int depth) {
        for (;;) {
            // A reference to the lexer's own token; it is fetched again on each pass and must not
            // be used once Next has run.
            const TFormToken& t = FLexer.Current();
            if (t.Kind == ftEnd)
                FLexer.Error("'end' of object " + label.substr(0, 64) + " (line " + std::to_string(startLine) +
                             ") expected but end of file found");
            if (FLexer.IsWord("end")) {
                FLexer.Next();
                return;
            }
            // The two unsupported words go to ReadChild as well, so that ReadHeader rejects them
            // by name instead of their being taken for properties.
            if (FLexer.IsWord("object") || FLexer.IsWord("inherited") || FLexer.IsWord("inline")) {
                ReadChild(component, depth + 1);
            } else if (t.Kind == ftIdentifier) {
                ReadProperty(component);
            } else {
                FLexer.Error("property name, 'object' or 'end' expected but " + FLexer.Describe() + " found");
            }
        }
    }

    // The order of steps matters: the component is created, registered for cleanup, marked as
    // loading, named and given its parent before its body is read, so its property setters run
    // with all of that in place.
    void ReadChild(TComponent& parent, int depth) {
        const int line = FLexer.Current().Line;
        // The root's body has depth 0, so 100 levels of inner objects are accepted and the 101st
        // is refused.
        if (depth > kMaxNesting) FLexer.Error("objects nested too deeply");
        std::string name, className;
        ReadHeader(name, className);
        const TClassInfo* cls = GetClass(className);
        if (cls == nullptr)
            throw EClassNotFound("Line " + std::to_string(line) + ": Class " + className.substr(0, 64) + " not found");
        if (!cls->CanCreate()) TFormLexer::ErrorAt(line, "class " + className + " is not a component class");
        TComponent* c = nullptr;
        // The owner is the root even for a component nested in another's block; the enclosing one
        // is passed on through SetParentComponent.
        Guarded(line, [&] { c = cls->CreateComponent(&FRoot); });
        // Comes directly after creation, so any later error frees the component.
        FCreated.Add(c);
        c->FComponentState |= csLoading | csReading;
        FLoaded.push_back(c);
        if (!name.empty()) {
            // The root's name is compared separately because FindComponent is asked about the
            // components of the root, not the root itself.
            if (CompareText(name, FRoot.Name()) == 0 || FRoot.FindComponent(name) != nullptr)
                TFormLexer::ErrorAt(line, "a component named " + name.substr(0, 64) + " already exists");
            Guarded(line, [&] { c->SetName(name); });
        }
        Guarded(line, [&] { c->SetParentComponent(&parent); });
        ReadBody(*c, name.empty() ? className : name, line, depth);
    }

    // Parses one complete value and leaves the lexer on the token after it. Nothing is checked
    // against a property yet.
    TFormValue ReadValue() {
        TFormValue v;
        const TFormToken& t = FLexer.Current();
        v.Line = t.Line;
        switch (t.Kind) {
            case ftInteger:
                v.Kind = vkInteger;
                v.Integer = t.Integer;
                FLexer.Next();
                return v;
            case ftFloat:
                v.Kind = vkFloat;
                v.Float = t.Float;
                FLexer.Next();
                return v;
            case ftIdentifier:
                v.Kind = vkIdentifier;
                v.Text = t.Text;
                FLexer.Next();
                return v;
            case ftString:
                v.Kind = vkString;
                v.Text = ReadString();
                return v;
            case ftSymbol:
                if (FLexer.IsSymbol('[')) {
                    v.Kind = vkSet;
                    FLexer.Next();
                    // [] is the empty set. Past this point an element must follow each comma, so a
                    // trailing comma is an error.
                    if (FLexer.IsSymbol(']')) {
                        FLexer.Next();
                        return v;
                    }
                    for (;;) {
                        v.Items.push_back(ExpectIdentifier("set element"));
                        if (FLexer.IsSymbol(']')) break;
                        if (!FLexer.IsSymbol(','))
                            FLexer.Error("',' or ']' expected but " + FLexer.Describe() + " found");
                        FLexer.Next();
                    }
                    FLexer.Next();
                    return v;
                }
                if (FLexer.IsSymbol('(')) {
                    v.Kind = vkList;
                    FLexer.Next();
                    // List items are separated by white space alone, and '+' joins parts within
                    // one item: ('x' 'y' + 'z') gives x and yz.
                    while (!FLexer.IsSymbol(')')) {
                        if (FLexer.Current().Kind != ftString)
                            FLexer.Error("string or ')' expected but " + FLexer.Describe() + " found");
                        v.Items.push_back(ReadString());
                    }
                    FLexer.Next();
                    return v;
                }
                if (FLexer.IsSymbol('{') || FLexer.IsSymbol('<'))
                    FLexer.Error("binary values and collections are not supported");
                break;
            case ftEnd: break;
        }
        // Error does not return, so the function needs no return statement here.
        FLexer.Error("value expected but " + FLexer.Describe() + " found");
    }

    // A string, joined with the parts that follow it after '+'.
    std::string ReadString() {
        std::string s = FLexer.Current().Text;
        FLexer.Next();
        while (FLexer.IsSymbol('+')) {
            FLexer.Next();
            if (FLexer.Current().Kind != ftString)
                FLexer.Error("string expected after '+' but " + FLexer.Describe() + " found");
            s += FLexer.Current().Text;
            FLexer.Next();
        }
        return s;
    }

    // Reads the whole assignment before looking up the property, so a syntax error in the value is
    // reported ahead of an unknown name.
    void ReadProperty(TComponent& component) {
        const int line = FLexer.Current().Line;
        const std::string path = FLexer.Current().Text;
        FLexer.Next();
        if (!FLexer.IsSymbol('='))
            FLexer.Error("'=' expected after " + path.substr(0, 64) + " but " + FLexer.Describe() + " found");
        FLexer.Next();
        const TFormValue value = ReadValue();

        // Walk the dotted path through nested objects.
        TPersistent* obj = &component;
        size_t start = 0;
        const TPropInfo* prop = nullptr;
        for (;;) {
            // For Font.Size the first pass takes Font (dot at 4), moves to the object it holds and
            // sets start to 5; the second finds no further dot and ends with Size.
            const size_t dot = path.find('.', start);
            const std::string part = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            prop = obj->ClassInfo().FindProperty(part);
            if (prop == nullptr)
                TFormLexer::ErrorAt(line, "unknown property " + part.substr(0, 64) + " of class " + obj->ClassName());
            if (dot == std::string::npos) break;
            if (prop->Kind != pkObject)
                TFormLexer::ErrorAt(
                    line, "property " + part + " of class " + obj->ClassName() + " has no properties of its own");
            TPersistent* inner = nullptr;
            // The getter is the component's own code, so its errors need a line number too.
            Guarded(line, [&] { inner = prop->GetObject(*obj); });
            if (inner == nullptr) TFormLexer::ErrorAt(line, "property " + part + " holds no object");
            obj = inner;
            start = dot + 1;
        }
        if (prop->Kind == pkObject)
            TFormLexer::ErrorAt(line,
                                "property " + path + " is an object; set its properties (" + path + ".Name = ...)");
        Apply(component, *obj, *prop, path, value);
    }

    [[noreturn]] void Invalid(const TFormValue& v, const std::string& path, const std::string& expected) {
        TFormLexer::ErrorAt(v.Line,
                            "invalid value for " + path + ": " + expected + " expected but " + v.Describe() + " found");
    }

    // A name's ordinal is its index in Names, compared without regard to case. An unknown name
    // does not return but raises the error for v.
    int64_t Ordinal(const TPropInfo& p, const std::string& path, const std::string& name, const TFormValue& v) {
        for (size_t i = 0; i < p.Names.size(); ++i)
            if (CompareText(p.Names[i], name) == 0) return static_cast<int64_t>(i);
        Invalid(v, path, "one of " + JoinNames(p));
    }

    static std::string JoinNames(const TPropInfo& p) {
        std::string s;
        for (const std::string& n : p.Names) s += (s.empty() ? "" : ", ") + n;
        return s;
    }

    // Checks the value against the property's kind and converts it before any setter runs, so a
    // value refused here leaves the property as it was. Component references are queued rather
    // than set.
    void Apply(TComponent& component, TPersistent& obj, const TPropInfo& p, const std::string& path,
               const TFormValue& v) {
        switch (p.Kind) {
            case pkInteger: {
                // Holds 0 for an identifier until ValueOfName finds the name and fills it in.
                // Named values go through the range check below as well.
                int64_t value = v.Integer;
                // A colour or a cursor may be written by its name.
                const bool named = v.Kind == vkIdentifier && p.ValueOfName(v.Text, value);
                if (!named && v.Kind != vkInteger) Invalid(v, path, "an integer");
                if (value < p.MinValue || value > p.MaxValue)
                    Invalid(v, path,
                            "an integer from " + std::to_string(p.MinValue) + " to " + std::to_string(p.MaxValue));
                Guarded(v.Line, [&] { p.SetOrdinal(obj, value); });
                return;
            }
            case pkBoolean: {
                if (v.Kind != vkIdentifier || (CompareText(v.Text, "True") != 0 && CompareText(v.Text, "False") != 0))
                    Invalid(v, path, "True or False");
                const int64_t b = CompareText(v.Text, "True") == 0 ? 1 : 0;
                Guarded(v.Line, [&] { p.SetOrdinal(obj, b); });
                return;
            }
            case pkEnumeration: {
                if (v.Kind != vkIdentifier) Invalid(v, path, "one of " + JoinNames(p));
                const int64_t e = Ordinal(p, path, v.Text, v);
                Guarded(v.Line, [&] { p.SetOrdinal(obj, e); });
                return;
            }
            case pkSet: {
                if (v.Kind != vkSet) Invalid(v, path, "a set of " + JoinNames(p));
                // Bit n stands for Names[n]: with names a, b, c the set [a, c] gives 1 | 4 = 5.
                // Repeating an element changes nothing.
                uint64_t mask = 0;
                for (const std::string& item : v.Items) {
                    // Wraps the single element in a value of its own, so that the error quotes the
                    // unknown element instead of saying "a set".
                    const int64_t bit = Ordinal(p, path, item, TFormValue{vkIdentifier, 0, 0, item, {}, v.Line});
                    // Shifting a 64-bit value by 64 or more is undefined, so such an element must
                    // not reach the next line.
                    if (bit >= 64) Invalid(v, path, "a set element");
                    mask |= uint64_t{1} << bit;
                }
                Guarded(v.Line, [&] { p.SetOrdinal(obj, static_cast<int64_t>(mask)); });
                return;
            }
            case pkString:
                if (v.Kind != vkString) Invalid(v, path, "a string");
                // Compares the property record instead of its spelling, and the object as well, so
                // a property called Name on a nested object is not treated as a rename.
                if (&obj == &component && &p == TComponent::StaticClassInfo().FindProperty("Name"))
                    CheckRename(component, v);
                Guarded(v.Line, [&] { p.SetString(obj, v.Text); });
                return;
            case pkFloat: {
                if (v.Kind != vkFloat && v.Kind != vkInteger) Invalid(v, path, "a number");
                // Whole numbers are accepted for float properties: 12 is stored as 12.0.
                const double d = v.Kind == vkFloat ? v.Float : static_cast<double>(v.Integer);
                Guarded(v.Line, [&] { p.SetFloat(obj, d); });
                return;
            }
            case pkComponent:
                if (v.Kind != vkIdentifier || v.Text.find('.') != std::string::npos)
                    Invalid(v, path, "the name of a component of this file");
                // nil is set at once, as there is nothing to look up; a component that bears this
                // name can therefore not be referenced.
                if (CompareText(v.Text, "nil") == 0) {
                    Guarded(v.Line, [&] { p.SetComponent(obj, nullptr); });
                    return;
                }
                // The target may stand further down in the text, so even a name already known
                // waits for ResolveFixups.
                FFixups.push_back(TFixup{&obj, &p, v.Text, path, v.Line});
                return;
            case pkStrings:
                if (v.Kind != vkList) Invalid(v, path, "a list of strings");
                Guarded(v.Line, [&] { p.SetStrings(obj, v.Items); });
                return;
            case pkEvent: {
                if (v.Kind != vkIdentifier || v.Text.find('.') != std::string::npos) Invalid(v, path, "a handler name");
                BindHandler(component, obj, p, path, v.Text, v.Line);
                return;
            }
            case pkObject: break;
        }
    }

    // Renaming keeps the root's name apart from its components' names, as the headers do.
    void CheckRename(TComponent& component, const TFormValue& v) {
        // For the root, the names of its components are searched; for a component, only the root's
        // name is compared here. A component may be given an empty name.
        const bool clash = &component == &FRoot ? FRoot.FindComponent(v.Text) != nullptr
                                                : !v.Text.empty() && CompareText(v.Text, FRoot.Name()) == 0;
        if (clash) TFormLexer::ErrorAt(v.Line, "a component named " + v.Text.substr(0, 64) + " already exists");
    }

    void BindHandler(TComponent& component, TPersistent& obj, const TPropInfo& p, const std::string& path,
                     const std::string& handlerName, int line) {
        // A form in design state runs none of its code: the name is kept for the writer
        // and nothing is bound, so a designer reads forms whose handlers it does not have.
        if (FRoot.HasState(csDesigning)) {
            component.SetEventHandlerName(path, handlerName);
            return;
        }
        // The root holds the handlers, whichever component the event belongs to.
        const std::any* handler = FRoot.FindHandler(handlerName);
        if (handler == nullptr)
            TFormLexer::ErrorAt(line, "no handler named " + handlerName.substr(0, 64) + " for " + path);
        bool fits = false;
        Guarded(line, [&] { fits = p.SetEvent(obj, *handler); });
        if (!fits) TFormLexer::ErrorAt(line, "handler " + handlerName + " does not fit " + path);
        // Recorded under the full dotted path, and only once the handler has been accepted.
        component.SetEventHandlerName(path, handlerName);
    }

    void ResolveFixups() {
        for (const TFixup& f : FFixups) {
            // The root is tried first, so a component may refer to the form that contains it.
            TComponent* target = CompareText(f.Name, FRoot.Name()) == 0 ? &FRoot : FRoot.FindComponent(f.Name);
            if (target == nullptr)
                TFormLexer::ErrorAt(f.Line,
                                    "unresolved reference to " + f.Name.substr(0, 64) + " in " + f.PropertyPath);
            bool fits = false;
            Guarded(f.Line, [&] { fits = f.Property->SetComponent(*f.Object, target); });
            // The setter reports a target it does not accept by returning false; the message then
            // names the class the property wants and the one it got.
            if (!fits)
                TFormLexer::ErrorAt(f.Line, "invalid value for " + f.PropertyPath + ": a " +
                                                f.Property->ComponentClass().ClassName() + " expected but " + f.Name +
                                                " is a " + target->ClassName());
        }
    }

    TFormLexer FLexer;
    TComponent& FRoot;
    // Needed for a failed read. After a successful one its destructor only removes the
    // notification links, and the components stay with the root that owns them.
    TCreatedComponents FCreated;
    // Components in reading order, the root at index 0; borrowed pointers.
    std::vector<TComponent*> FLoaded;
    std::vector<TFixup> FFixups;
};

void TReader::ReadRootComponent(TComponent& root) {
    // Reads from the current position to the end of the stream, so text that was already consumed
    // is left out.
    const int64_t size = FStream.Size() - FStream.Position();
    // Tested before the buffer is allocated; the limit is 67,108,864 bytes.
    if (size > kMaxFormSize) throw EReadError("Form file too large");
    // A position past the end gives a negative size, which becomes an empty text and fails with
    // "'object' expected but end of file found".
    std::string text(static_cast<size_t>(std::max<int64_t>(size, 0)), '\0');
    FStream.ReadBuffer(text.data(), static_cast<int64_t>(text.size()));
    TFormReading(std::move(text), root).Run();
}

void ReadFormStream(TStream& stream, TComponent& root) { TReader(stream).ReadRootComponent(root); }

void WriteFormStream(TStream& stream, TComponent& root) { TWriter(stream).WriteRootComponent(root); }

void FormFromText(const std::string& text, TComponent& root) { TFormReading(text, root).Run(); }

void ReadFormFile(const std::string& path, TComponent& root) {
    // Takes a shared lock, so opening fails while another TFileStream holds the file exclusively,
    // as one that is creating it does.
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    ReadFormStream(stream, root);
}

void WriteFormFile(const std::string& path, TComponent& root) {
    // The text is built before any file is opened, so a value that cannot be stored raises while
    // the disk is still untouched.
    const std::string text = FormToText(root);
    const std::string temp = path + ".$$$";
    try {
        // The stream lives only in this block, so the file is closed before it is renamed or
        // deleted.
        TFileStream stream(temp, fmCreate);
        stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
    } catch (...) {
        DeleteFile(temp);
        throw;
    }
    // The rename comes last, when the temporary file holds the complete text. If it fails, that
    // file is removed and the caller gets EWriteError.
    if (!RenameFile(temp, path)) {
        DeleteFile(temp);
        throw EWriteError("Cannot replace " + path);
    }
}

// Unlike BindHandler it does not look at the design state and always binds; its errors carry no
// line, as there is no text behind them.
void BindEventHandler(TComponent& component, const std::string& event, TComponent& root,
                      const std::string& handlerName) {
    // Walk the dotted path as a reader does.
    TPersistent* obj = &component;
    const TPropInfo* prop = nullptr;
    size_t start = 0;
    for (;;) {
        const size_t dot = event.find('.', start);
        prop = obj->ClassInfo().FindProperty(
            event.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        // An unknown part and a part before a dot that is not an object give the same error: in
        // Font.OnChange, Font must be an object property.
        if (prop == nullptr || (dot != std::string::npos && prop->Kind != pkObject))
            throw EReadError("Unknown event " + event);
        if (dot == std::string::npos) break;
        obj = prop->GetObject(*obj);
        if (obj == nullptr) throw EReadError("Unknown event " + event);
        start = dot + 1;
    }
    if (prop->Kind != pkEvent) throw EReadError(event + " is not an event");
    const std::any* handler = root.FindHandler(handlerName);
    if (handler == nullptr) throw EReadError("No handler named " + handlerName + " for " + event);
    if (!prop->SetEvent(*obj, *handler)) throw EReadError("Handler " + handlerName + " does not fit " + event);
    // Comes after SetEvent has succeeded, so a refused handler leaves the previously recorded name
    // in place.
    component.SetEventHandlerName(event, handlerName);
}

}  // namespace vcl
