// Small component classes with one published property of every kind, for the form-file
// tests and the form-file fuzz target.
//
// TGadget holds TItems the way a dataset holds its fields: an item stored inside its
// gadget's block is attached to it (SetParentComponent) but owned by the root.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vcl/ClassRegistry.h"
#include "vcl/Component.h"
#include "vcl/Properties.h"
#include "vcl/StringList.h"

namespace brevix::test {

// The names listed for Shape in TGadget's class info stand in this same order; keep the two in
// step.
enum TShape : uint8_t { shCircle, shSquare, shTriangle };
using TChangeEvent = std::function<void(int& value)>;

// A nested persistent object (like a font).
class TLook : public vcl::TPersistent {
public:
    VCL_CLASS_INFO
    int32_t Size() const { return FSize; }
    void SetSize(int32_t v) { FSize = v; }
    const std::string& FaceName() const { return FFaceName; }
    void SetFaceName(const std::string& v) { FFaceName = v; }

private:
    // These initial values repeat the defaults given in StaticClassInfo below; change both
    // together.
    int32_t FSize = 8;
    std::string FFaceName = "Sans";
};

// TGadget only stores TItem pointers, so this declaration is enough here; its members that call
// into TItem are defined after that class.
class TItem;

class TGadget : public vcl::TComponent {
public:
    VCL_CLASS_INFO
    explicit TGadget(vcl::TComponent* owner) : TComponent(owner) {}
    ~TGadget() override;

    int32_t Size() const { return FSize; }
    // Notes the call before storing the value, so a load leaves a trace of when Size was set
    // relative to Source and Loaded.
    void SetSize(int32_t v) {
        Note("Size");
        FSize = v;
    }
    bool Shared() const { return FShared; }
    void SetShared(bool v) { FShared = v; }
    uint8_t Count() const { return FCount; }
    void SetCount(uint8_t v) { FCount = v; }
    TShape Shape() const { return FShape; }
    void SetShape(TShape v) { FShape = v; }
    uint32_t Options() const { return FOptions; }
    void SetOptions(uint32_t v) { FOptions = v; }
    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& v) { FCaption = v; }
    double Ratio() const { return FRatio; }
    void SetRatio(double v) { FRatio = v; }
    TGadget* Source() const { return FSource; }
    // Drops the notification request on the old source before asking for one on the new, so the
    // gadget listens only to the source it points at. Notification relies on that request to clear
    // FSource when the source goes away.
    void SetSource(TGadget* v) {
        Note("Source");
        if (FSource != nullptr) RemoveFreeNotification(FSource);
        FSource = v;
        if (v != nullptr) FreeNotification(v);
    }
    // Look and Lines have no setters: they hand out the embedded object itself, and a caller
    // changes it in place.
    TLook& Look() { return FLook; }
    vcl::TStringList& Lines() { return FLines; }
    TChangeEvent OnChange;

    std::vector<TItem*>& Items() { return FItems; }
    void GetChildren(const vcl::TGetChildProc& proc, vcl::TComponent* root) override;

    // What the test watches: each entry is "Name:what" (setters and Loaded), with the
    // loading flag at that moment.
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }

protected:
    // The base runs first, so the entry shows whether csLoading is still set once it has returned.
    // A gadget A with source B logs "A:Loaded source=B" when the flag is clear.
    void Loaded() override {
        vcl::TComponent::Loaded();
        Log().push_back(Name() + ":Loaded" + (HasState(vcl::csLoading) ? " (loading)" : "") +
                        (FSource != nullptr ? " source=" + FSource->Name() : ""));
    }
    // Clears the link when the source is removed, so that Source() and Loaded do not follow a
    // pointer to a destroyed gadget.
    void Notification(vcl::TComponent* c, vcl::TOperation op) override {
        vcl::TComponent::Notification(c, op);
        if (op == vcl::opRemove && c == FSource) FSource = nullptr;
    }

private:
    // Records only while csLoading is set; setters called by ordinary test code leave the log
    // alone.
    void Note(const char* what) {
        if (HasState(vcl::csLoading)) Log().push_back(Name() + ":" + what + " (loading)");
    }
    int32_t FSize = 10;
    bool FShared = false;
    uint8_t FCount = 0;
    TShape FShape = shCircle;
    uint32_t FOptions = 0;
    std::string FCaption;
    double FRatio = 0;
    TGadget* FSource = nullptr;
    TLook FLook;
    vcl::TStringList FLines;
    // Not owned: the destructor detaches the items and does not delete them. TItem::SetGadget adds
    // and removes the entries, keeping this list and each item's FGadget in agreement.
    std::vector<TItem*> FItems;
};

class TItem : public vcl::TComponent {
public:
    VCL_CLASS_INFO
    explicit TItem(vcl::TComponent* owner) : TComponent(owner) {}
    // Leaves the gadget's list first, so the gadget keeps no pointer to a destroyed item.
    ~TItem() override { SetGadget(nullptr); }
    TGadget* Gadget() const { return FGadget; }
    // Moves the item between gadgets, updating both lists; null only detaches it. Setting the same
    // gadget again moves the item to the end: with items a, b, c, calling it on a gives b, c, a.
    void SetGadget(TGadget* g) {
        if (FGadget != nullptr) {
            auto& items = FGadget->Items();
            items.erase(std::remove(items.begin(), items.end(), this), items.end());
        }
        FGadget = g;
        if (g != nullptr) g->Items().push_back(this);
    }
    int32_t Value() const { return FValue; }
    void SetValue(int32_t v) { FValue = v; }
    vcl::TComponent* GetParentComponent() const override { return FGadget; }
    // A parent that is not a TGadget casts to null, so the item ends up detached instead of
    // attached to something it cannot use.
    void SetParentComponent(vcl::TComponent* parent) override { SetGadget(dynamic_cast<TGadget*>(parent)); }

private:
    TGadget* FGadget = nullptr;
    int32_t FValue = 0;
};

// A root class of its own, as an application's form would be.
class TTestForm : public vcl::TComponent {
public:
    VCL_CLASS_INFO
    explicit TTestForm(vcl::TComponent* owner = nullptr) : TComponent(owner) {}
};

inline TGadget::~TGadget() {
    // Walks a copy because SetGadget(nullptr) erases the item from FItems, which would invalidate
    // the iterators of a loop over the list itself. Afterwards the surviving items have a null
    // gadget, so their own destructors do not reach back here.
    for (TItem* item : std::vector<TItem*>(FItems)) item->SetGadget(nullptr);
}

// Reports the attached items in list order, but only those owned by root; an item attached here
// and owned by another component is skipped.
inline void TGadget::GetChildren(const vcl::TGetChildProc& proc, vcl::TComponent* root) {
    for (TItem* item : FItems)
        if (item->Owner() == root) proc(item);
}

// The function-local static is built on the first call, and its initializer calls the base class's
// StaticClassInfo, so the base info exists first whatever the order of use. Unlike the component
// classes below, TLook passes no factory.
inline const vcl::TClassInfo& TLook::StaticClassInfo() {
    static const vcl::TClassInfo info(
        "TLook", &vcl::TPersistent::StaticClassInfo(),
        {
            vcl::IntegerProperty<TLook>("Size", &TLook::Size, &TLook::SetSize, 8),
            vcl::StringProperty<TLook>("FaceName", &TLook::FaceName, &TLook::SetFaceName, "Sans"),
        });
    return info;
}

// The default of 10 for Size repeats the initial FSize and must change with it. Shared is marked
// as having no default, which sets it apart from Count, where none is named. The option names are
// listed in order from goRed, and Look, Lines and OnChange are given by a single member pointer
// because they have no setter.
inline const vcl::TClassInfo& TGadget::StaticClassInfo() {
    static const vcl::TClassInfo info(
        "TGadget", &vcl::TComponent::StaticClassInfo(),
        {
            vcl::IntegerProperty<TGadget>("Size", &TGadget::Size, &TGadget::SetSize, 10),
            vcl::BooleanProperty<TGadget>("Shared", &TGadget::Shared, &TGadget::SetShared).NoDefault(),
            vcl::IntegerProperty<TGadget>("Count", &TGadget::Count, &TGadget::SetCount),
            vcl::EnumProperty<TGadget>("Shape", &TGadget::Shape, &TGadget::SetShape,
                                       {"shCircle", "shSquare", "shTriangle"}),
            vcl::SetProperty<TGadget>("Options", &TGadget::Options, &TGadget::SetOptions,
                                      {"goRed", "goGreen", "goBlue"}),
            vcl::StringProperty<TGadget>("Caption", &TGadget::Caption, &TGadget::SetCaption),
            vcl::FloatProperty<TGadget>("Ratio", &TGadget::Ratio, &TGadget::SetRatio),
            vcl::ComponentProperty<TGadget>("Source", &TGadget::Source, &TGadget::SetSource),
            vcl::ObjectProperty<TGadget>("Look", &TGadget::Look),
            vcl::ObjectProperty<TGadget>("Lines", &TGadget::Lines),
            vcl::EventProperty<TGadget>("OnChange", &TGadget::OnChange),
        },
        vcl::ComponentFactory<TGadget>);
    return info;
}

inline const vcl::TClassInfo& TItem::StaticClassInfo() {
    static const vcl::TClassInfo info("TItem", &vcl::TComponent::StaticClassInfo(),
                                      {
                                          vcl::IntegerProperty<TItem>("Value", &TItem::Value, &TItem::SetValue),
                                      },
                                      vcl::ComponentFactory<TItem>);
    return info;
}

// The property list is empty: the form publishes nothing beyond what TComponent does.
inline const vcl::TClassInfo& TTestForm::StaticClassInfo() {
    static const vcl::TClassInfo info("TTestForm", &vcl::TComponent::StaticClassInfo(), {},
                                      vcl::ComponentFactory<TTestForm>);
    return info;
}

// TLook too, so that a file naming it as a component meets a registered non-component class.
inline void RegisterFormFixtures() { vcl::RegisterClasses<TGadget, TItem, TTestForm, TLook>(); }

}  // namespace brevix::test
