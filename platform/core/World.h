#pragma once
// The world: every live object, the frame loop, time, the seeded generator, scenes and the platform systems.
//
// One frame (Tick), in this order:
//   1. input is sampled (systems' OnInput)
//   2. fixed physics steps, as many as scaled time requires, capped per frame; none at time scale 0. Each
//      step: components' OnPhysicsUpdate, then the systems' simulation, which sends trigger and collision
//      callbacks. Inside a step the delta time is the fixed step.
//   3. OnStart of components that have not started (by start priority, then creation order)
//   4. OnUpdate; then systems' OnAfterUpdate (navigation agents move)
//   5. routines waiting for seconds, frames or a condition resume
//   6. animation pass (systems' OnAnimationPass): state machines, root motion, IK callbacks, events
//   7. OnLateUpdate; then systems' OnAfterLateUpdate (audio, effects)
//   8. drawing (systems' OnDraw)
//   9. routines waiting for the end of the frame resume
//  10. delayed destroys fall due; destroyed objects are freed; a requested scene load happens
// Components of one kind are called in creation order within a phase.
//
// Lifetime guards: a call that would tie new state to an object on its way out is refused, with one error
// line and an empty result: a destroyed (or being destroyed) owner or parent, a parent of another world, a
// call while the world is being torn down, a destroy delay that is not a finite number. Debug builds also
// hand each refusal to the misuse hook (SetMisuseHook), where tests observe it and a developer can break.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Assets.h"
#include "platform/core/Component.h"
#include "platform/core/Layers.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"

namespace platform {

class Preferences;
class World;

/// The world's clock. All values in seconds.
struct Time {
    float deltaTime = 0.0f;                ///< scaled frame time (the fixed step inside physics callbacks)
    float unscaledDeltaTime = 0.0f;        ///< frame time before the time scale
    float fixedDeltaTime = 0.02f;          ///< physics step length. [Limit: > 0]
    float timeScale = 1.0f;                ///< 0 pauses scaled time and physics. [Limit: >= 0]
    float maximumDeltaTime = 1.0f / 3.0f;  ///< a longer frame is counted as this long
    int maxPhysicsStepsPerFrame = 8;       ///< steps beyond this are dropped. [Limit: >= 1]
    double time = 0.0;                     ///< scaled time since the world began
    double unscaledTime = 0.0;
    double fixedTime = 0.0;    ///< time of the last physics step
    long long frameCount = 0;  ///< frames begun so far (1 during the first frame)
};

/// The order in which the world calls its systems within every hook, one rank per platform service that has
/// hooks. It follows the frame: where two services share a hook, the one listed first runs first (input
/// before the UI and the ad client; the UI's late work before audio and effects).
enum class SystemOrder : int {
    Input,       ///< devices (or a replay) are sampled
    UI,          ///< pointer and navigation input reach the canvas; layout after the late updates
    Ads,         ///< the ad client's timers
    Physics,     ///< fixed steps with trigger and collision callbacks; moved transforms
    Navigation,  ///< agents move after the frame updates
    Animation,   ///< state machines, root motion, IK, events
    Audio,       ///< sources and the listener after the late updates
    Effects,     ///< particles and trails after the late updates
    /// Services without hooks and systems of tests; among themselves in the order they were created.
    Unranked,
};

/// A platform service attached to the world (physics, navigation, animation, audio, ...). Created on first
/// use by World::GetSystem<S>(); hooks run at their place in the frame, systems by Order() (see SystemOrder),
/// systems of one rank in creation order.
class WorldSystem {
public:
    explicit WorldSystem(World& world) : world_(world) {}
    virtual ~WorldSystem() = default;
    WorldSystem(const WorldSystem&) = delete;
    WorldSystem& operator=(const WorldSystem&) = delete;

    World& GetWorld() const { return world_; }
    virtual SystemOrder Order() const { return SystemOrder::Unranked; }

    virtual void OnInput() {}
    /// One fixed step of simulation, after the components' physics updates.
    virtual void OnPhysicsStep(float /*fixedDelta*/) {}
    virtual void OnAfterUpdate(float /*deltaTime*/) {}
    virtual void OnAnimationPass(float /*deltaTime*/) {}
    virtual void OnAfterLateUpdate(float /*deltaTime*/) {}
    virtual void OnDraw() {}
    /// After destroyed objects were freed.
    virtual void OnFrameEnd() {}
    /// A live object moved (its transform or one above it changed), for objects flagged with NotifyMoves.
    virtual void OnObjectMoved(SceneObject& /*object*/) {}

private:
    friend class World;
    World& world_;
    std::uint32_t sequence_ = 0;  ///< creation order among the world's systems
};

struct InstantiateOptions {
    Transform* parent = nullptr;
    /// World pose of the copy; when absent, the original's local pose is kept (under parent, if any).
    std::optional<Vec3> position;
    std::optional<Quat> rotation;
    /// Create the copy inactive (its callbacks wait until it is activated).
    bool inactive = false;
    /// Name of the copy; "<original>(Clone)" when absent.
    std::optional<std::string> name;
};

struct WorldSettings {
    std::uint64_t seed = 1;
    float fixedDeltaTime = 0.02f;
    int maxPhysicsStepsPerFrame = 8;
    /// Content folder for assets, templates and scenes; empty for none.
    std::filesystem::path contentRoot;
    /// Scene asset names by build index; read from the content's "build" list when empty.
    std::vector<std::string> scenes;
};

class World {
public:
    explicit World(WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // ---- Objects ----
    /// A new, active, empty object (under parent, keeping its local pose at the origin). Under a template
    /// the new object becomes part of that template. Null (logged) under a destroyed parent.
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// A deep copy of original (a template or a live object): every component with its designer fields,
    /// references inside the copied tree remapped to the copy, references outside kept. Callbacks of the
    /// copy (creation, enable) run before this returns unless it is created inactive. Null (logged) for a
    /// destroyed original or a destroyed parent or a parent of another world.
    SceneObject* Instantiate(const SceneObject& original, const InstantiateOptions& options = {});
    SceneObject* Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    /// Destroys the object and everything below it: handles test empty at once, it gets no more callbacks
    /// (after its OnDisable / OnDestroy), its routines stop; memory is freed at the end of the frame.
    /// With a delay, this happens after that many seconds of scaled time; a delay of 0 or less destroys at
    /// once, a NaN or infinite one is refused with a log line.
    void Destroy(SceneObject* object, float delaySeconds = 0.0f);
    void Destroy(Component* component, float delaySeconds = 0.0f);
    /// Destroys the component and takes it off its object's component list now.
    void RemoveComponentNow(Component* component);
    /// Keeps a root object alive across scene loads.
    void KeepAcrossLoads(SceneObject* object);

    // ---- Find (active objects only, creation order) ----
    template <class T>
    T* FindFirst() const;
    template <class T>
    std::vector<T*> FindAll() const;
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    SceneObject* FindByName(std::string_view name) const;
    /// Every live (not destroyed) scene object in creation order, active or not.
    std::vector<SceneObject*> LiveObjects() const;
    std::size_t ObjectCount() const { return objects_.size(); }
    /// Objects and components of this world not yet freed (templates included): the handle table's use.
    std::size_t LiveHandles() const { return handles_.LiveSlots(); }
    /// Counts every switch of an object from active to inactive and every object destroyed. While it stands
    /// still, no object has become inactive or gone: a pool that found all its copies busy need not look again.
    std::uint64_t DeactivationCount() const { return deactivations_; }

    // ---- Frame ----
    /// Runs one frame of unscaledDelta seconds.
    void Tick(float unscaledDelta);
    const Time& GetTime() const { return time_; }
    /// Scaled frame time; the fixed step inside physics updates and physics callbacks.
    float DeltaTime() const { return inPhysicsStep_ ? time_.fixedDeltaTime : time_.deltaTime; }
    float UnscaledDeltaTime() const { return time_.unscaledDeltaTime; }
    float FixedDeltaTime() const { return time_.fixedDeltaTime; }
    float TimeScale() const { return time_.timeScale; }
    /// Sets the time scale; negative or non-finite values are refused with a log line.
    void SetTimeScale(float scale);
    void SetFixedDeltaTime(float step);
    bool InPhysicsStep() const { return inPhysicsStep_; }
    /// True while the world is being destroyed (components get their last disable / destroy callbacks).
    bool TearingDown() const { return tearingDown_; }
    Random& Rand() { return random_; }
    /// The world's named layers, from the content's project settings ("layers"), else the built-in table.
    Layers& GetLayers() { return layers_; }
    const Layers& GetLayers() const { return layers_; }

    // ---- Systems ----
    template <class S>
    S& GetSystem();
    template <class S>
    S* FindSystem() const;

    // ---- Content, scenes, application ----
    Assets& GetAssets() { return assets_; }
    /// A template loaded from the content folder by name, or null (logged) when missing or broken.
    SceneObject* Template(std::string_view name);
    /// Registers an object built in code as the template under name; the world takes it over.
    SceneObject* CreateTemplate(std::string name);
    const std::vector<std::string>& SceneList() const { return scenes_; }
    void SetSceneList(std::vector<std::string> scenes) { scenes_ = std::move(scenes); }
    /// Requests a load of the scene at build index; it happens at the end of the frame. An index outside
    /// the build list is refused with a log line.
    void LoadScene(int buildIndex);
    /// Loads the scene at once (start-up, tests). Returns false when it could not be loaded. Called during a
    /// frame or from a component's callback, where unloading would free the caller, the load is deferred to
    /// the end of the frame like LoadScene; it then returns whether the index was accepted.
    bool LoadSceneNow(int buildIndex);
    int ActiveSceneIndex() const { return activeScene_; }
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }
    Preferences& Prefs();
    void SetPrefs(Preferences* prefs) { prefs_ = prefs; }

    // ---- Routines (through Component::StartRoutine) ----
    bool IsRoutineRunning(std::uint32_t id) const;
    void StopRoutine(std::uint32_t id);
    std::size_t RunningRoutines() const;

    /// Marks an object so that systems hear of its movement through OnObjectMoved.
    void NotifyMoves(SceneObject& object, bool notify);

    /// Debug builds call hook with the text of every refused misuse (see the lifetime guards above), after
    /// its log line. Release builds only log. An empty hook removes it.
    void SetMisuseHook(std::function<void(std::string_view)> hook) { misuseHook_ = std::move(hook); }

private:
    friend class SceneObject;
    friend class Component;
    friend class Transform;
    friend struct RoutineRecord;
    friend class Routine;
    friend struct Seconds;
    friend struct NextFrame;
    friend struct Frames;
    friend struct EndOfFrame;
    friend struct Until;
    friend class ContentLoader;

    SceneObject* NewObject(std::string name, bool isTemplate);
    /// Logs a refused call and hands it to the misuse hook in debug builds.
    void ReportMisuse(std::string_view source, const std::string& what) const;
    /// Refuses (logged) a parent that is destroyed, being destroyed or in another world.
    bool AcceptParent(const Transform* parent, std::string_view what, std::string_view name) const;
    bool LoadSceneAt(int buildIndex);
    void OnAttached(Component& c);
    void UpdateLiveState(Component& c);
    void UpdateLiveStateNow(Component& c);
    void ActivationChanged(SceneObject& object);
    void DestroyNow(SceneObject& object);
    void DestroyNow(Component& component);
    void NoteMoved(SceneObject& object);
    void RunStarts();
    void ResumeRoutines(bool endOfFrame);
    void FreeDestroyed();
    void UnloadScene();
    SceneObject* CopyTree(const SceneObject& original, CopyContext& ctx, bool asTemplate);
    void BringToLife(SceneObject& root);
    RoutineHandle StartRoutineFor(Component& owner, Routine routine, std::string_view name);
    void StopRoutinesOf(const Component* component, std::string_view name = {}, bool byName = false);
    void FinishRoutine(RoutineRecord& record);
    /// Systems in hook order. Systems created during a phase join from the next phase on.
    const std::vector<WorldSystem*>& OrderedSystems() const;
    template <class F>
    void ForEachSystem(F&& f) {
        const std::size_t n = OrderedSystems().size();
        ++systemLoopDepth_;
        for (std::size_t i = 0; i < n; ++i) f(*orderedSystems_[i]);
        --systemLoopDepth_;
    }

    HandleTable handles_;  // first: outlives every object of the world
    Time time_;
    Random random_;
    Layers layers_;
    Assets assets_;
    std::vector<std::string> scenes_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    bool quitRequested_ = false;
    bool inPhysicsStep_ = false;
    bool tearingDown_ = false;
    bool inTick_ = false;
    int callbackDepth_ = 0;  ///< > 0 while a component callback or routine runs outside the frame loop
    int buildDepth_ = 0;     ///< > 0 while a tree is being built: callbacks wait
    double physicsAccumulator_ = 0.0;
    std::uint64_t nextCreationIndex_ = 1;
    Preferences* prefs_ = nullptr;
    std::unique_ptr<Preferences> ownPrefs_;

    std::vector<std::unique_ptr<SceneObject>> objects_;    // live scene objects, creation order
    std::vector<std::unique_ptr<SceneObject>> templates_;  // template objects
    std::unordered_map<std::string, SceneObject*> templatesByName_;
    std::vector<std::string> templatesLoading_;  ///< the chain of templates being built, outermost first
    std::vector<std::unique_ptr<Component>> removedComponents_;
    std::vector<Component*> updateList_, lateUpdateList_, physicsUpdateList_;
    std::vector<Component*> pendingStart_;
    std::vector<std::pair<Handle<Object>, double>> delayedDestroys_;
    std::vector<std::pair<Handle<Object>, double>> dueDestroys_;  ///< scratch of the frame's end
    bool anyDestroyed_ = false;
    std::uint64_t deactivations_ = 0;

    std::vector<std::unique_ptr<RoutineRecord>> routines_;
    std::unordered_map<std::uint32_t, RoutineRecord*> routineById_;
    std::uint32_t nextRoutineId_ = 1;

    std::unordered_map<std::type_index, std::unique_ptr<WorldSystem>> systems_;
    mutable std::vector<WorldSystem*> orderedSystems_;
    mutable bool systemsDirty_ = false;
    int systemLoopDepth_ = 0;  ///< > 0 while a hook walks the systems: the list is not re-sorted under it
    std::function<void(std::string_view)> misuseHook_;
    // Scratch lists of ActivationChanged: the subtrees being switched and their states before.
    std::vector<SceneObject*> activationNodes_;
    std::vector<char> activationBefore_;
};

// ---- Template definitions ----

template <class T>
T* World::FindFirst() const {
    for (const auto& o : objects_) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
        if (T* c = o->GetComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindAll() const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
        if (o->IsDestroyed() || !o->ActiveInHierarchy()) continue;
        for (T* c : o->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

template <class S>
S& World::GetSystem() {
    auto key = std::type_index(typeid(S));
    auto it = systems_.find(key);
    if (it != systems_.end()) return static_cast<S&>(*it->second);
    auto system = std::make_unique<S>(*this);
    S& ref = *system;
    ref.sequence_ = static_cast<std::uint32_t>(systems_.size());
    systems_.emplace(key, std::move(system));
    systemsDirty_ = true;
    return ref;
}

template <class S>
S* World::FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(S)));
    return it == systems_.end() ? nullptr : static_cast<S*>(it->second.get());
}

}  // namespace platform
