#include "vcl/Component.h"

#include <algorithm>

#include "vcl/FileRoutines.h"

namespace vcl {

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

void TComponent::SetName(const std::string& name) {
    if (name == FName) return;
    if (!name.empty() && FOwner != nullptr) {
        const TComponent* clash = FOwner->FindComponent(name);
        if (clash != nullptr && clash != this) throw Exception("A component named " + name + " already exists");
    }
    FName = name;
}

TComponent* TComponent::Components(int index) const {
    if (index < 0 || index >= ComponentCount()) throw Exception("List index out of bounds (" + std::to_string(index) + ")");
    return FComponents[static_cast<size_t>(index)];
}

TComponent* TComponent::FindComponent(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (TComponent* c : FComponents)
        if (CompareText(c->FName, name) == 0) return c;
    return nullptr;
}

void TComponent::FreeNotification(TComponent* component) {
    if (component == nullptr || component == this) return;
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end())
        FFreeNotifies.push_back(component);
    if (std::find(component->FFreeNotifies.begin(), component->FFreeNotifies.end(), this) == component->FFreeNotifies.end())
        component->FFreeNotifies.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (component == nullptr) return;
    RemoveNotifier(component);
    component->RemoveNotifier(this);
}

void TComponent::RemoveNotifier(TComponent* component) {
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), component), FFreeNotifies.end());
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
    for (TComponent* c : FComponents)
        if (c != component) c->Notification(component, operation);
}

void TComponent::InsertComponent(TComponent* component) {
    component->FOwner = this;
    FComponents.push_back(component);
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component), FComponents.end());
    component->FOwner = nullptr;
    if (!HasState(csDestroying)) Notification(component, opRemove);
}

}  // namespace vcl
