/*
 * Keeps an object's layer, active state and component list, and passes named events to its
 * components. SetActive changes the object's own flag and tells the world, while
 * RefreshActiveInHierarchy works out the effective flag for a whole subtree. Adding by type name
 * ends in Attach, which brings in missing required components first and then reports the new one
 * to the world.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/World.h"

namespace platform {

SceneObject::SceneObject(World& world, std::string name, bool isTemplate)
    : world_(&world), transform_(*this), name_(std::move(name)), isTemplate_(isTemplate) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("SceneObject", "refused layer " + std::to_string(layer) + " on [" + name_ + "]");
        return;
    }
    layer_ = layer;
}

void SceneObject::SetLayerRecursively(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("SceneObject", "refused layer " + std::to_string(layer) + " on [" + name_ + "]");
        return;
    }
    layer_ = layer;
    for (Transform* c : transform_.Children()) c->Owner().SetLayerRecursively(layer);
}

void SceneObject::SetActive(bool active) {
    // A destroyed object still stores the flag, but the world is not told.
    if (activeSelf_ == active || IsDestroyed()) {
        activeSelf_ = active;
        return;
    }
    activeSelf_ = active;
    if (!active) ++world_->deactivations_;
    world_->ActivationChanged(*this);
}

// An object's own flag survives its parent's deactivation: with activeSelf_ true under an inactive
// parent the result is false, and that false is passed on to the children.
void SceneObject::RefreshActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_ && !isTemplate_ && !IsDestroyed() && world_->buildDepth_ == 0;
    for (Transform* c : transform_.Children()) c->Owner().RefreshActiveInHierarchy(activeInHierarchy_);
}

Component* SceneObject::AddComponent(std::string_view typeName) {
    const TypeInfo* info = TypeRegistry::Find(typeName);
    if (info == nullptr || !info->create) {
        Log::Error("SceneObject",
                   "<color=red>Unknown component type</color> [" + std::string(typeName) + "] on [" + name_ + "]");
        return nullptr;
    }
    if (info->singleInstance) {
        // A component that is destroyed but not yet freed does not block a new instance.
        for (const auto& c : components_)
            if (!c->IsDestroyed() && info->isInstance(c.get())) {
                WarnSingleInstance(*info);
                return c.get();
            }
    }
    return Attach(std::unique_ptr<Component>(info->create()));
}

Component* SceneObject::Attach(std::unique_ptr<Component> component, bool addRequired) {
    if (Doomed() || world_->tearingDown_) {
        world_->ReportMisuse(
            "SceneObject", "refused to add [" + component->Type().name + "] to " +
                               (world_->tearingDown_ ? "an object of a world being torn down" : "a destroyed object") +
                               " [" + name_ + "]");
        return nullptr;
    }
    Component* c = component.get();
    if (c->table_ == nullptr) world_->handles_.Acquire(*c);
    const TypeInfo& info = c->Type();
    // Requirements attach recursively before the component itself, so they come earlier in attach
    // order. If one is refused the component is dropped too, though requirements already added
    // stay.
    for (const TypeInfo* req : addRequired ? info.required : std::vector<const TypeInfo*>{}) {
        bool has = false;
        for (const auto& existing : components_)
            if (!existing->IsDestroyed() && req->isInstance(existing.get())) has = true;
        if (!has && req->create && Attach(std::unique_ptr<Component>(req->create())) == nullptr) return nullptr;
    }
    c->owner_ = this;
    components_.push_back(std::move(component));
    world_->OnAttached(*c);
    return c;
}

int SceneObject::SendEvent(std::string_view method, float argument) {
    MethodArguments a;
    a.floatValue = argument;
    return SendEvent(method, a);
}

int SceneObject::SendEvent(std::string_view method, const MethodArguments& arguments) {
    int called = 0;
    ++world_->callbackDepth_;
    // A handler may add components; index so that growth is safe.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        // The size is read again on each pass, so a component added by a handler is reached as
        // well. The raw pointer outlives a growing vector because the vector holds unique_ptrs,
        // not the components themselves.
        Component* c = components_[i].get();
        if (c->IsDestroyed()) continue;
        for (const auto& [name, fn] : c->Type().methods) {
            if (name == method) {
                fn(*c, arguments);
                ++called;
                // At most one call per component: the first method registered under the name wins.
                break;
            }
        }
    }
    --world_->callbackDepth_;
    return called;
}

}  // namespace platform
