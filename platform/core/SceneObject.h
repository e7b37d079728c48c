#pragma once
// A scene object: name, tag, layer, active flag, hide flags, a transform and its components.
//
// Objects belong to one World, which creates and frees them. Live objects are part of the scene; template
// objects (assets) are stored apart, never get callbacks and are never found by the Find functions.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Transform.h"

namespace platform {

class World;
struct MethodArguments;

enum HideFlags : std::uint32_t {
    kHideNone = 0,
    kHideInHierarchy = 1u << 0,
    kHideInInspector = 1u << 1,
    kDontSave = 1u << 2,
};

class SceneObject final : public Object {
public:
    ~SceneObject() override;

    World& GetWorld() const { return *world_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }

    /// Layer 0-31.
    int Layer() const { return layer_; }
    /// Sets the layer; a value outside 0-31 is refused with a log line.
    void SetLayer(int layer);
    /// Sets the layer of this object and every object below it.
    void SetLayerRecursively(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    /// Active and every ancestor active; always false for templates.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Activates or deactivates; deactivation ends the routines of every component below and sends their
    /// disable callbacks; activation sends creation, enable and (later) first-frame callbacks.
    void SetActive(bool active);

    std::uint32_t HideFlagsValue() const { return hideFlags_; }
    void SetHideFlags(std::uint32_t flags) { hideFlags_ = flags; }

    /// A template stored as an asset, not part of the scene.
    bool IsTemplate() const { return isTemplate_; }
    /// A live root object of the scene (not a template and without a parent).
    bool IsSceneRoot() const { return !isTemplate_ && transform_.Parent() == nullptr; }
    bool SurvivesSceneLoad() const { return survivesLoad_; }

    Handle<SceneObject> GetHandle() const { return Handle<SceneObject>(this); }

    // ---- Components ----
    /// Adds a component of type T. Its creation and enable callbacks run before this returns when the object
    /// is active. For single-instance kinds that already have one, returns the existing one (with a warning).
    /// Null (logged) on a destroyed object or while the world is torn down.
    template <class T>
    T* AddComponent();
    /// Adds a component by its registered type name; null (with a log line) for an unknown name.
    Component* AddComponent(std::string_view typeName);
    template <class T>
    T* GetOrAddComponent();
    /// The first component of type T in attach order that is not destroyed, or null.
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    /// On this object or the nearest ancestor that has one.
    template <class T>
    T* GetComponentInParent() const;
    /// On this object or below it, depth first. Inactive objects are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// On the topmost ancestor.
    template <class T>
    T* GetComponentInRoot() const {
        return transform_.Root().Owner().GetComponent<T>();
    }
    template <class T>
    bool HasComponent() const {
        return GetComponent<T>() != nullptr;
    }
    /// Every component in attach order, destroyed ones included until freed.
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// Calls the method registered under name on every live component of this object that has one
    /// (animation events, UI calls). Returns how many were called.
    int SendEvent(std::string_view method, const MethodArguments& arguments);
    /// The same with a float argument only.
    int SendEvent(std::string_view method, float argument);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class ContentLoader;

    SceneObject(World& world, std::string name, bool isTemplate);
    /// Attaches a component; addRequired also adds the components its type requires when missing.
    Component* Attach(std::unique_ptr<Component> component, bool addRequired = true);
    void RefreshActiveInHierarchy(bool parentActive);
    /// Destroyed, or its destroy callbacks are running: nothing new may be tied to it.
    bool Doomed() const { return IsDestroyed() || dying_; }

    World* world_;
    Transform transform_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isTemplate_ = false;
    bool survivesLoad_ = false;
    bool dying_ = false;  ///< its destroy callbacks are running; marked destroyed right after
    bool notifyMoves_ = false;
    bool queuedMove_ = false;
    std::uint32_t hideFlags_ = kHideNone;
    std::uint64_t creationIndex_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- Template definitions ----

namespace detail {
/// A final component type that declares its own type description: a component is one exactly when its
/// description is the type's, which is cheaper to ask than a dynamic cast.
template <class T>
concept ExactComponentType = std::is_final_v<T> && std::is_same_v<decltype(&T::Type), const TypeInfo& (T::*)() const>;
}  // namespace detail

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->IsDestroyed()) continue;
        if constexpr (detail::ExactComponentType<T>) {
            if (&c->Type() == &TypeOf<T>()) return static_cast<T*>(c.get());
        } else {
            if (T* t = dynamic_cast<T*>(c.get())) return t;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->IsDestroyed()) continue;
        if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t != nullptr; t = t->Parent()) {
        if (T* c = t->Owner().GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* c = GetComponent<T>()) return c;
    for (const Transform* child : transform_.Children()) {
        if (T* c = child->Owner().GetComponentInChildren<T>(includeInactive)) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::vector<const SceneObject*> stack{this};
    // Depth first, children in order.
    while (!stack.empty()) {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (!includeInactive && !o->activeInHierarchy_ && !o->isTemplate_) continue;
        for (T* c : o->GetComponents<T>()) out.push_back(c);
        const auto& kids = o->transform_.Children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->Owner());
    }
    return out;
}

template <class T>
T* SceneObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    const TypeInfo& info = TypeOf<T>();
    if (info.singleInstance) {
        if (T* existing = GetComponent<T>()) {
            WarnSingleInstance(info);
            return existing;
        }
    }
    return static_cast<T*>(Attach(std::make_unique<T>()));
}

template <class T>
T* SceneObject::GetOrAddComponent() {
    if (T* existing = GetComponent<T>()) return existing;
    return AddComponent<T>();
}

template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}

}  // namespace platform
