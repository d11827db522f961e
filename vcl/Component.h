// The component base: owner and owned components, a name, removal notices and a state.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vcl/Exceptions.h"
#include "vcl/Export.h"
#include "vcl/Persistent.h"

namespace vcl {

enum TOperation { opInsert, opRemove };

// Component state flags.
enum TComponentStateFlag : uint32_t {
    csLoading = 1u << 0,
    csReading = 1u << 1,
    csWriting = 1u << 2,
    csDestroying = 1u << 3,
    csDesigning = 1u << 4,
};

// Where a form designer shows a component that is not a control: the place of its icon on
// the form. Form files store it as the component's Left and Top (written when not 0); a
// control's own Left and Top, its bounds, take those names over.
struct TDesignPosition {
    int Left = 0;
    int Top = 0;
    bool operator==(const TDesignPosition&) const = default;
};

class TComponent;
using TGetChildProc = std::function<void(TComponent* child)>;

class VCL_API TComponent : public TPersistent {
public:
    VCL_CLASS_INFO

    // An owner destroys its owned components when it is destroyed. A component inserted
    // into a designing owner is designing too.
    explicit TComponent(TComponent* owner);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    const std::string& Name() const { return FName; }
    // A name is empty or an identifier, unique (ignoring case) among the owner's components.
    void SetName(const std::string& name);

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const;
    TComponent* FindComponent(const std::string& name) const;

    // Asks to be told (Notification with opRemove) when `component` is destroyed.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    uint32_t ComponentState() const { return FComponentState; }
    bool HasState(TComponentStateFlag flag) const { return (FComponentState & flag) != 0; }
    void SetDesigning(bool value);
    TDesignPosition DesignPosition() const { return FDesignPosition; }
    void SetDesignPosition(TDesignPosition position) { FDesignPosition = position; }
    // Brackets the reading of stored properties: Loading() is true in between.
    void BeginLoading() { FComponentState |= csLoading; }
    void EndLoading();

    // ---- form files (vcl/FormFiles.h) ----
    // Hands the components stored inside this one to proc, for a form file written from
    // root. The default, for the root only: every owned component whose parent component
    // is none or the root itself. Datasets (their fields) and controls (their child
    // controls) override it; a writer stores only components owned by root.
    virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
    // The component this one is stored inside (a field's dataset, a control's parent).
    virtual TComponent* GetParentComponent() const { return nullptr; }
    // Called by a reader before any property is read, with the component whose block
    // holds this one (the root for top-level components). The default ignores it.
    virtual void SetParentComponent(TComponent* parent) { (void)parent; }

    // Event handlers that a form file read into this component (as root) binds by name.
    // Event is the event's exact std::function type: RegisterHandler<TShowProgressEvent>(
    // "Brevix1ShowProgress", [](int32_t&) {...}). Registering a name again replaces it.
    template <class Event>
    void RegisterHandler(const std::string& name, Event handler) {
        static_assert(IsFunction<Event>::value, "name the event type: RegisterHandler<TSomeEvent>(name, handler)");
        RegisterHandlerAny(name, std::any(std::move(handler)));
    }
    void RegisterHandlerAny(const std::string& name, std::any handler);
    // The handler registered under name (ignoring case), or nullptr.
    const std::any* FindHandler(const std::string& name) const;
    // The handler name bound to an event of this component ("OnShowProgress", or a dotted
    // path for an event of a nested object); empty when none. A writer stores an assigned
    // event under this name.
    std::string EventHandlerName(const std::string& event) const;
    void SetEventHandlerName(const std::string& event, const std::string& handlerName);

protected:
    // Called when a component is inserted into or removed from this one, and for removal
    // notices asked for with FreeNotification. The default hands removals on to the owned
    // components (so they drop references to it), and insertions too unless this one is
    // being read: then they are all being read, and each gets Loaded once the file is in.
    virtual void Notification(TComponent* component, TOperation operation);
    // Called once by a reader after every component of the file is read and every
    // reference is resolved; csLoading is already cleared.
    virtual void Loaded() {}

private:
    friend class TFormReading;  // sets and clears the loading flags of what it reads
    template <class T>
    struct IsFunction : std::false_type {};
    template <class R, class... A>
    struct IsFunction<std::function<R(A...)>> : std::true_type {};

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    void RemoveNotifier(TComponent* component);
    void IndexName(TComponent* component);
    void UnindexName(TComponent* component);

    TComponent* FOwner = nullptr;
    std::string FName;
    std::vector<TComponent*> FComponents;
    // The named owned components by their upper-cased names: a form of many components
    // finds each by name at once, not by comparing it with every other.
    std::unordered_map<std::string, TComponent*> FNamed;
    std::vector<TComponent*> FFreeNotifies;
    uint32_t FComponentState = 0;
    TDesignPosition FDesignPosition;
    std::vector<std::pair<std::string, std::any>> FHandlers;
    std::vector<std::pair<std::string, std::string>> FEventHandlerNames;
};

}  // namespace vcl
