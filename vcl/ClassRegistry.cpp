/*
 * Keeps one list of class descriptions for the program and looks them up by name, ignoring case.
 * Registering, unregistering and lookup each hold the same mutex while they touch the list. It
 * stores bare pointers, so a class description must outlive its registration. TClassRegistration
 * ties entries to the lifetime of an object.
 */
#include "vcl/ClassRegistry.h"

#include <algorithm>
#include <mutex>

#include "vcl/FileRoutines.h"

namespace vcl {

namespace {

// Libraries register their classes from static objects, possibly while others look
// classes up, so the list is built on first use and guarded.
struct Registry {
    std::mutex Lock;
    std::vector<const TClassInfo*> Classes;

    // Takes no lock itself: callers already hold Lock, which is not recursive.
    const TClassInfo* Find(const std::string& name) const {
        for (const TClassInfo* c : Classes)
            if (CompareText(c->ClassName(), name) == 0) return c;
        return nullptr;
    }
};

Registry& TheRegistry() {
    // Built during the first registration at the latest, so at exit it is destroyed after a static
    // TClassRegistration that still needs it.
    static Registry registry;
    return registry;
}

}  // namespace

void RegisterClass(const TClassInfo& cls) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.Lock);
    const TClassInfo* existing = r.Find(cls.ClassName());
    if (existing == &cls) return;
    if (existing != nullptr) throw EFilerError("A class named " + cls.ClassName() + " already exists");
    r.Classes.push_back(&cls);
}

void RegisterClasses(std::initializer_list<const TClassInfo*> classes) {
    for (const TClassInfo* c : classes) RegisterClass(*c);
}

void UnRegisterClass(const TClassInfo& cls) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.Lock);
    // Matches by address, not by name, so a class refused for a taken name cannot remove the
    // holder of that name.
    r.Classes.erase(std::remove(r.Classes.begin(), r.Classes.end(), &cls), r.Classes.end());
}

const TClassInfo* GetClass(const std::string& name) {
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> guard(r.Lock);
    return r.Find(name);
}

const TClassInfo& FindClass(const std::string& name) {
    const TClassInfo* c = GetClass(name);
    if (c == nullptr) throw EClassNotFound("Class " + name + " not found");
    return *c;
}

TClassRegistration::TClassRegistration(std::initializer_list<const TClassInfo*> classes) {
    for (const TClassInfo* c : classes) {
        try {
            RegisterClass(*c);
            FRegistered.push_back(c);
        } catch (const EFilerError&) {
        }
    }
}

TClassRegistration::~TClassRegistration() {
    for (const TClassInfo* c : FRegistered) UnRegisterClass(*c);
}

}  // namespace vcl
