#include "vcl/Component.h"

#include <algorithm>

#include "vcl/FileRoutines.h"
#include "vcl/Properties.h"

namespace vcl {

const TClassInfo& TComponent::StaticClassInfo() {
    // The name is stored in a component's header line, not among its properties.
    static const TClassInfo info(
        "TComponent", &TPersistent::StaticClassInfo(),
        {
            StringProperty<TComponent>("Name", &TComponent::Name, &TComponent::SetName).NotStored(),
            // The design position; a control's own Left and Top take these names over.
            IntegerProperty<TComponent>(
                "Left", [](TComponent& c) { return c.FDesignPosition.Left; },
                [](TComponent& c, int v) { c.FDesignPosition.Left = v; }),
            IntegerProperty<TComponent>(
                "Top", [](TComponent& c) { return c.FDesignPosition.Top; },
                [](TComponent& c, int v) { c.FDesignPosition.Top = v; }),
        },
        ComponentFactory<TComponent>);
    return info;
}

TComponent::TComponent(TComponent* owner) {
    if (owner != nullptr) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    FComponentState |= csDestroying;
    // Tell everyone who asked that this component goes away.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        other->RemoveNotifier(this);
        other->Notification(this, opRemove);
    }
    // Owned components die with their owner, the newest first.
    while (!FComponents.empty()) {
        TComponent* child = FComponents.back();
        delete child;  // its destructor removes it from FComponents
    }
    if (FOwner != nullptr) FOwner->RemoveComponent(this);
}

namespace {
// A name is an identifier, since form files and references spell it as one.
bool IsValidName(const std::string& name) {
    if (name.empty()) return true;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9')) return false;
    return true;
}
}  // namespace

void TComponent::SetName(const std::string& name) {
    if (name == FName) return;
    if (!IsValidName(name)) throw Exception("'" + name + "' is not a valid component name");
    if (!name.empty() && FOwner != nullptr) {
        const TComponent* clash = FOwner->FindComponent(name);
        if (clash != nullptr && clash != this) throw Exception("A component named " + name + " already exists");
    }
    if (FOwner != nullptr) FOwner->UnindexName(this);
    FName = name;
    if (FOwner != nullptr) FOwner->IndexName(this);
}

void TComponent::IndexName(TComponent* component) {
    if (!component->FName.empty()) FNamed.emplace(UpperCase(component->FName), component);
}

void TComponent::UnindexName(TComponent* component) {
    if (component->FName.empty()) return;
    const auto it = FNamed.find(UpperCase(component->FName));
    if (it != FNamed.end() && it->second == component) FNamed.erase(it);
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount())
        throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return FComponents[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    const auto it = FNamed.find(UpperCase(name));
    return it != FNamed.end() ? it->second : nullptr;
}

void TComponent::FreeNotification(TComponent* component) {
    if (component == nullptr || component == this) return;
    // Each link is held on both sides, so the shorter list tells whether it is there: one
    // component watching many others does not search its whole list for each new one.
    const bool shorter = component->FFreeNotifies.size() < FFreeNotifies.size();
    const std::vector<TComponent*>& list = shorter ? component->FFreeNotifies : FFreeNotifies;
    const TComponent* other = shorter ? this : component;
    if (std::find(list.begin(), list.end(), other) != list.end()) return;
    FFreeNotifies.push_back(component);
    component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (component == nullptr) return;
    RemoveNotifier(component);
    component->RemoveNotifier(this);
}

// A link is held once; the newest are looked at first, as they are the likeliest to go.
void TComponent::RemoveNotifier(TComponent* component) {
    const auto it = std::find(FFreeNotifies.rbegin(), FFreeNotifies.rend(), component);
    if (it != FFreeNotifies.rend()) FFreeNotifies.erase(std::next(it).base());
}

void TComponent::SetDesigning(bool value) {
    if (value) FComponentState |= csDesigning;
    else FComponentState &= ~static_cast<uint32_t>(csDesigning);
    for (TComponent* c : FComponents) c->SetDesigning(value);
}

void TComponent::EndLoading() {
    FComponentState &= ~static_cast<uint32_t>(csLoading);
    Loaded();
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component != nullptr) RemoveNotifier(component);
    // Telling every component already read of each one read after it would make reading a
    // form quadratic in its components.
    if (operation == opInsert && HasState(csReading)) return;
    for (TComponent* c : FComponents)
        if (c != component) c->Notification(component, operation);
}

void TComponent::GetChildren(const TGetChildProc& proc, TComponent* root) {
    if (root != this) return;
    const std::vector<TComponent*> owned = FComponents;
    for (TComponent* c : owned) {
        const TComponent* parent = c->GetParentComponent();
        if (parent == nullptr || parent == this) proc(c);
    }
}

void TComponent::RegisterHandlerAny(const std::string& name, std::any handler) {
    for (auto& h : FHandlers)
        if (CompareText(h.first, name) == 0) {
            h.second = std::move(handler);
            return;
        }
    FHandlers.emplace_back(name, std::move(handler));
}

const std::any* TComponent::FindHandler(const std::string& name) const {
    for (const auto& h : FHandlers)
        if (CompareText(h.first, name) == 0) return &h.second;
    return nullptr;
}

std::string TComponent::EventHandlerName(const std::string& event) const {
    for (const auto& e : FEventHandlerNames)
        if (CompareText(e.first, event) == 0) return e.second;
    return {};
}

void TComponent::SetEventHandlerName(const std::string& event, const std::string& handlerName) {
    for (auto it = FEventHandlerNames.begin(); it != FEventHandlerNames.end(); ++it)
        if (CompareText(it->first, event) == 0) {
            if (handlerName.empty()) FEventHandlerNames.erase(it);
            else it->second = handlerName;
            return;
        }
    if (!handlerName.empty()) FEventHandlerNames.emplace_back(event, handlerName);
}

void TComponent::InsertComponent(TComponent* component) {
    if (HasState(csDesigning)) component->SetDesigning(true);
    component->FOwner = this;
    FComponents.push_back(component);
    IndexName(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // Owned once; the newest first, as an owner destroys them.
    const auto it = std::find(FComponents.rbegin(), FComponents.rend(), component);
    if (it != FComponents.rend()) FComponents.erase(std::next(it).base());
    UnindexName(component);
    component->FOwner = nullptr;
    if (!HasState(csDestroying)) Notification(component, opRemove);
}

}  // namespace vcl
