#pragma once
// The base of every component. A component lives on one scene object and gets the callbacks of the world's
// frame (see World.h for their order). Only enabled components on objects active in the hierarchy get frame,
// late, physics, animation and trigger callbacks.

#include <string>
#include <string_view>

#include "platform/core/Handle.h"
#include "platform/core/Routine.h"

namespace platform {

class SceneObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;

template <class T>
const TypeInfo& TypeOf();

class Component : public Object {
public:
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const;

    bool Enabled() const { return enabled_; }
    /// Enables or disables; the enable / disable callbacks run only on real transitions.
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return started_; }

    /// The type description: name, designer fields, callbacks.
    virtual const TypeInfo& Type() const = 0;

    template <class T>
    T* GetComponent() const;
    template <class T>
    Handle<T> HandleOf() const {
        return Handle<T>(static_cast<const T*>(this));
    }

    // ---- Timed routines ----
    /// Runs r synchronously up to its first wait and returns its handle. A routine keeps running while the
    /// component is disabled and ends when the object is deactivated or destroyed. An optional name lets
    /// StopRoutine(name) find it.
    RoutineHandle StartRoutine(Routine r, std::string_view name = {});
    void StopRoutine(RoutineHandle& handle);
    /// Stops every running routine of this component started under name.
    void StopRoutine(std::string_view name);
    void StopAllRoutines();

    // ---- Callbacks: override what the component needs ----
    /// Once, when the component first exists on an object active in the hierarchy (even when disabled).
    virtual void OnCreate() {}
    /// On every transition to enabled and active, the first right after OnCreate.
    virtual void OnEnable() {}
    /// On every transition away from enabled and active, and once when destroyed while enabled and active.
    virtual void OnDisable() {}
    /// Once, just before the first frame update (deferred until first enabled).
    virtual void OnStart() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    /// Every fixed physics step, before the simulation; the world's delta time is the fixed step here.
    virtual void OnPhysicsUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    /// When any component of an animated object overrides this, the animation pass hands root motion to it
    /// instead of applying it to the object.
    virtual void OnRootMotion() {}
    /// Once per IK-enabled layer of the object's animation state machine, after the layer is evaluated.
    virtual void OnIK(int /*layerIndex*/) {}
    /// Once, when destroy is requested (after OnDisable). The last callback the component gets.
    virtual void OnDestroy() {}

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    friend class ContentLoader;

    SceneObject* owner_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool pendingStart_ = false;
    bool liveEnabled_ = false;  ///< enabled and active as last reported through OnEnable / OnDisable
    bool removedFromLists_ = false;
};

}  // namespace platform

/// Declares the type's name and type description inside a component class body. Leaves access public.
/// The class may give `static void Describe(auto& fields)` to list its designer fields (see Reflection.h).
#define PLATFORM_COMPONENT(T)                                                             \
public:                                                                                   \
    static constexpr std::string_view kTypeName = #T;                                     \
    const ::platform::TypeInfo& Type() const override { return ::platform::TypeOf<T>(); } \
                                                                                          \
public:

#include "platform/core/Reflection.h"
