/*
 * Owns the objects, components, systems and routines of a world and drives them frame by frame
 * through Tick. Destruction has two stages: DestroyNow runs the last callbacks and marks, and
 * FreeDestroyed later releases the memory, so raw pointers in the lists outlive the callbacks.
 * Code that builds objects raises buildDepth_, which holds lifecycle callbacks back until
 * ActivationChanged runs on the finished tree. Scene loads asked for during a tick or a lifecycle
 * callback are queued, because unloading would free objects still in use.
 */
#include "platform/core/World.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Content.h"
#include "platform/core/Log.h"
#include "platform/core/Preferences.h"
#include "platform/core/Reflection.h"
#include "platform/core/RoutineRecord.h"

namespace platform {

namespace {
// Lists a parent before its children, and callers run their callbacks in that order. Destroyed
// nodes are included.
void CollectSubtree(SceneObject& root, std::vector<SceneObject*>& out) {
    out.push_back(&root);
    for (Transform* c : root.GetTransform().Children()) CollectSubtree(c->Owner(), out);
}
}  // namespace

World::World(WorldSettings settings) : random_(settings.seed), assets_(settings.contentRoot) {
    // A zero, negative or NaN step falls back to 0.02, or 50 steps per second; Tick's physics loop
    // needs a positive step to make progress.
    time_.fixedDeltaTime = settings.fixedDeltaTime > 0.0f ? settings.fixedDeltaTime : 0.02f;
    time_.maxPhysicsStepsPerFrame = std::max(1, settings.maxPhysicsStepsPerFrame);
    scenes_ = std::move(settings.scenes);
    // A scene list given in the settings wins; the build list is read only when none was given and
    // a content root is set.
    if (scenes_.empty() && !assets_.Root().empty()) scenes_ = ContentLoader::LoadBuildList(assets_, layers_);
}

World::~World() {
    // From here on CreateObject, Instantiate, SetParent, StartRoutineFor and the scene loads
    // refuse to work, whatever the last callbacks ask for.
    tearingDown_ = true;
    // Routines first: their frames may point at components.
    for (auto& r : routines_) {
        r->stopped = true;
        r->top = Routine{};
    }
    routines_.clear();
    routineById_.clear();
    // Last callbacks may not add objects or components (refused while tearing down); indices keep the walk
    // safe whatever they do.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        SceneObject& o = *objects_[i];
        for (std::size_t k = 0; k < o.components_.size(); ++k) {
            Component& c = *o.components_[k];
            if (c.IsDestroyed()) continue;
            if (c.liveEnabled_) {
                // Cleared before the callback, so a nested destroy of the same component does not
                // call OnDisable twice.
                c.liveEnabled_ = false;
                c.OnDisable();
            }
            // Checked again because OnDisable may have destroyed the component, and OnDestroy has
            // then run already.
            if (c.created_ && !c.IsDestroyed()) c.OnDestroy();
            c.MarkDestroyed();
        }
        o.MarkDestroyed();
    }
    // Objects go before the systems, so the systems still exist while components are freed.
    objects_.clear();
    templates_.clear();
    removedComponents_.clear();
    orderedSystems_.clear();
    systems_.clear();
}

void World::ReportMisuse(std::string_view source, const std::string& what) const {
    Log::Error(source, what);
#ifndef NDEBUG
    // The hook is called in debug builds only; release builds just write the log line.
    if (misuseHook_) misuseHook_(what);
#endif
}

// The shared gate for CreateObject, Instantiate and Transform::SetParent. The argument what is the
// verb of the log line, as in "refused to create [A] under [B]". A null parent means a root and is
// accepted.
bool World::AcceptParent(const Transform* parent, std::string_view what, std::string_view name) const {
    if (parent == nullptr) return true;
    const SceneObject& p = parent->Owner();
    if (&p.GetWorld() != this) {
        ReportMisuse("World", "refused to " + std::string(what) + " [" + std::string(name) + "] under [" + p.Name() +
                                  "] of another world");
        return false;
    }
    if (p.Doomed()) {
        ReportMisuse("World", "refused to " + std::string(what) + " [" + std::string(name) +
                                  "] under the destroyed object [" + p.Name() + "]");
        return false;
    }
    return true;
}

// ---- Objects ----

SceneObject* World::NewObject(std::string name, bool isTemplate) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name), isTemplate));
    handles_.Acquire(*object);
    // RunStarts uses this index to start older objects first.
    object->creationIndex_ = nextCreationIndex_++;
    SceneObject* raw = object.get();
    (isTemplate ? templates_ : objects_).push_back(std::move(object));
    return raw;
}

SceneObject* World::CreateObject(std::string name, Transform* parent) {
    if (tearingDown_) {
        ReportMisuse("World", "refused to create [" + name + "] while the world is torn down");
        return nullptr;
    }
    if (!AcceptParent(parent, "create", name)) return nullptr;
    // Under a template, the new object is part of that template.
    const bool asTemplate = parent != nullptr && parent->Owner().IsTemplate();
    ++buildDepth_;
    SceneObject* o = NewObject(std::move(name), asTemplate);
    if (parent != nullptr) {
        // Linked directly instead of through SetParent: a new transform starts out dirty, so its
        // first read already includes the parent, and it has no earlier world pose to keep.
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
    }
    --buildDepth_;
    // Runs after buildDepth_ is back down; inside the bracket it would refresh the active flags
    // only.
    ActivationChanged(*o);
    return o;
}

SceneObject* World::CreateTemplate(std::string name) {
    SceneObject* o = NewObject(name, true);
    // A second template of the same name takes over the entry, while the first stays owned by
    // templates_.
    templatesByName_[name] = o;
    return o;
}

void World::OnAttached(Component& c) {
    SceneObject& o = c.Owner();
    if (!o.isTemplate_) {
        // Only types that declare a per-frame callback enter its list, so Tick never visits the
        // others. Components are called in the order they were attached.
        std::uint32_t cb = c.Type().callbacks;
        if (cb & kCallbackUpdate) updateList_.push_back(&c);
        if (cb & kCallbackLateUpdate) lateUpdateList_.push_back(&c);
        if (cb & kCallbackPhysicsUpdate) physicsUpdateList_.push_back(&c);
    }
    UpdateLiveState(c);
}

void World::UpdateLiveState(Component& c) {
    // While a tree is being built nothing is called; the ActivationChanged that follows the build
    // catches up.
    if (buildDepth_ > 0 || tearingDown_) return;
    SceneObject& o = c.Owner();
    if (c.IsDestroyed() || o.isTemplate_) return;
    // Makes a LoadSceneNow from inside these callbacks queue the load instead of freeing the
    // caller.
    ++callbackDepth_;
    UpdateLiveStateNow(c);
    --callbackDepth_;
}

// Moves a component through its states: OnCreate once, when its object is first active, then
// OnEnable or OnDisable whenever the live state flips. A disabled component on an active object
// thus gets OnCreate at once, but OnEnable and OnStart only after it is enabled.
void World::UpdateLiveStateNow(Component& c) {
    SceneObject& o = c.Owner();
    if (o.activeInHierarchy_ && !c.created_) {
        c.created_ = true;
        c.OnCreate();
        if (c.IsDestroyed()) return;
    }
    // Worked out after OnCreate, which may have disabled the component or switched its object off.
    bool want = c.enabled_ && o.activeInHierarchy_ && c.created_;
    if (want == c.liveEnabled_) return;
    // Set before the callback, so a nested call from inside it compares against the new state.
    c.liveEnabled_ = want;
    if (want) {
        c.OnEnable();
        // OnEnable may have disabled or destroyed the component. The pendingStart_ flag keeps one
        // that is switched off and on again before RunStarts from being queued twice.
        if (!c.started_ && !c.pendingStart_ && c.liveEnabled_ && !c.IsDestroyed()) {
            c.pendingStart_ = true;
            pendingStart_.push_back(&c);
        }
    } else {
        c.OnDisable();
    }
}

void World::ActivationChanged(SceneObject& object) {
    if (object.isTemplate_ || object.IsDestroyed() || tearingDown_) return;
    // The subtree and its states before the change go on scratch lists kept from call to call (pooled effects
    // are switched on and off many times a frame); a callback that switches other objects appends behind
    // this call's part and takes its own part off again, so entries are read by index.
    const std::size_t start = activationNodes_.size();
    CollectSubtree(object, activationNodes_);
    const std::size_t end = activationNodes_.size();
    // Both scratch lists grow and shrink together, so one index serves for a node and its earlier
    // state.
    for (std::size_t i = start; i < end; ++i)
        activationBefore_.push_back(activationNodes_[i]->activeInHierarchy_ ? 1 : 0);
    Transform* parent = object.transform_.Parent();
    // A root counts as having an active parent.
    object.RefreshActiveInHierarchy(parent == nullptr ? true : parent->Owner().activeInHierarchy_);
    // During a build only the flags are refreshed, without callbacks.
    if (buildDepth_ == 0) {
        for (std::size_t i = start; i < end; ++i) {
            SceneObject* n = activationNodes_[i];
            // Routines end when their object goes from active to inactive; disabling just the
            // component does not end them here.
            if (activationBefore_[i] != 0 && !n->activeInHierarchy_) {
                for (auto& c : n->components_) StopRoutinesOf(c.get());
            }
            // Walked by index, since a callback may add components and move the list's storage.
            for (std::size_t k = 0; k < n->components_.size(); ++k) UpdateLiveState(*n->components_[k]);
        }
    }
    activationNodes_.resize(start);
    activationBefore_.resize(start);
}

// Works in two passes. The first creates every object and component and records each original with
// its copy in ctx.remap; the second copies the fields. A field of the root that refers to a
// component of its child can then be mapped to the copied child, which did not exist when the root
// was made.
SceneObject* World::CopyTree(const SceneObject& original, CopyContext& ctx, bool asTemplate) {
    std::vector<std::pair<const Component*, Component*>> pairs;
    ++buildDepth_;
    auto make = [&](auto&& self, const SceneObject& src, Transform* parent) -> SceneObject* {
        SceneObject* copy = NewObject(src.name_, asTemplate);
        copy->tag_ = src.tag_;
        copy->layer_ = src.layer_;
        copy->activeSelf_ = src.activeSelf_;
        copy->hideFlags_ = src.hideFlags_;
        copy->transform_.localPosition_ = src.transform_.localPosition_;
        copy->transform_.localRotation_ = src.transform_.localRotation_;
        copy->transform_.localScale_ = src.transform_.localScale_;
        if (parent != nullptr) {
            copy->transform_.parent_ = parent;
            parent->children_.push_back(&copy->transform_);
        }
        ctx.remap[&src] = copy;
        for (const auto& c : src.components_) {
            if (c->IsDestroyed()) continue;
            const TypeInfo& type = c->Type();
            if (!type.create) {
                Log::Error("World", "cannot copy component [" + type.name + "] of [" + src.name_ + "]");
                continue;
            }
            Component* nc = type.create();
            nc->enabled_ = c->enabled_;
            // The original already holds whatever its components require; copy those, add nothing.
            copy->Attach(std::unique_ptr<Component>(nc), false);
            ctx.remap[c.get()] = nc;
            pairs.emplace_back(c.get(), nc);
        }
        for (const Transform* child : src.transform_.Children()) {
            if (child->Owner().IsDestroyed()) continue;
            self(self, child->Owner(), &copy->transform_);
        }
        return copy;
    };
    // The copied root stays unlinked until Instantiate attaches it, so copying an object into its
    // own subtree does not lengthen the child lists being walked.
    SceneObject* root = make(make, original, nullptr);
    for (auto& [src, dst] : pairs) src->Type().CopyFields(src, dst, ctx);
    --buildDepth_;
    return root;
}

void World::BringToLife(SceneObject& root) { ActivationChanged(root); }

SceneObject* World::Instantiate(const SceneObject& original, const InstantiateOptions& options) {
    if (tearingDown_) {
        ReportMisuse("World", "refused to copy [" + original.Name() + "] while the world is torn down");
        return nullptr;
    }
    if (original.IsDestroyed()) {
        ReportMisuse("World", "refused to copy a destroyed object [" + original.Name() + "]");
        return nullptr;
    }
    if (!AcceptParent(options.parent, "copy", original.Name())) return nullptr;
    CopyContext ctx;
    SceneObject* copy = CopyTree(original, ctx, false);
    // Only the root is renamed: "Tree" becomes "Tree(Clone)" and its children keep their names.
    copy->name_ = options.name ? *options.name : original.Name() + "(Clone)";
    // The option can only switch a copy off; the copy of an inactive original stays inactive
    // without it.
    if (options.inactive) copy->activeSelf_ = false;
    // Keeps NoteMoved quiet while the copy is put in place.
    ++buildDepth_;
    if (options.parent != nullptr && !options.parent->Owner().IsTemplate()) {
        copy->transform_.parent_ = options.parent;
        options.parent->children_.push_back(&copy->transform_);
        copy->transform_.MarkDirty();
    }
    // These are world values, so they come after the linking and are converted into the parent's
    // space. Without them the copy keeps the original's local pose under its new parent.
    if (options.position) copy->transform_.SetPosition(*options.position);
    if (options.rotation) copy->transform_.SetRotation(*options.rotation);
    --buildDepth_;
    BringToLife(*copy);
    return copy;
}

SceneObject* World::Instantiate(const SceneObject& original, const Vec3& position, const Quat& rotation,
                                Transform* parent) {
    InstantiateOptions o;
    o.parent = parent;
    o.position = position;
    o.rotation = rotation;
    return Instantiate(original, o);
}

void World::Destroy(SceneObject* object, float delaySeconds) {
    if (object == nullptr || object->IsDestroyed()) return;
    if (object->isTemplate_) {
        Log::Error("World", "refused to destroy the template [" + object->Name() + "]");
        return;
    }
    // NaN would fail the comparison below and destroy at once, and positive infinity would never
    // come due.
    if (!std::isfinite(delaySeconds)) {
        ReportMisuse("World",
                     "refused to destroy [" + object->Name() + "] after " + std::to_string(delaySeconds) + " seconds");
        return;
    }
    if (delaySeconds > 0.0f) {
        // The due time is in scaled game time: a delay of 2 at time 10 comes due at 12 and waits
        // while the time scale is 0. A handle is stored because the object may be destroyed
        // sooner.
        delayedDestroys_.emplace_back(Handle<Object>(object), time_.time + delaySeconds);
        return;
    }
    DestroyNow(*object);
}

void World::Destroy(Component* component, float delaySeconds) {
    if (component == nullptr || component->IsDestroyed()) return;
    if (!std::isfinite(delaySeconds)) {
        ReportMisuse("World", "refused to destroy [" + component->Type().name + "] of [" + component->Owner().Name() +
                                  "] after " + std::to_string(delaySeconds) + " seconds");
        return;
    }
    if (delaySeconds > 0.0f) {
        delayedDestroys_.emplace_back(Handle<Object>(component), time_.time + delaySeconds);
        return;
    }
    DestroyNow(*component);
}

// Takes the component off its object at once, unlike Destroy, which leaves the entry in place for
// FreeDestroyed.
void World::RemoveComponentNow(Component* component) {
    if (component == nullptr) return;
    DestroyNow(*component);
    // The teardown walks the component lists: leave the entry to it.
    if (tearingDown_) return;
    auto& list = component->Owner().components_;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == component) {
            // Parked rather than freed, so a pointer still in use further up the call stack stays
            // valid until FreeDestroyed.
            removedComponents_.push_back(std::move(*it));
            list.erase(it);
            // The iterator is invalid after the erase, so the loop has to end here.
            break;
        }
    }
}

void World::DestroyNow(Component& c) {
    if (c.IsDestroyed()) return;
    // Routines go first, so none can resume on a component whose last callbacks have run.
    StopRoutinesOf(&c);
    ++callbackDepth_;
    if (c.liveEnabled_) {
        c.liveEnabled_ = false;
        c.OnDisable();
    }
    // OnDisable may have destroyed the component itself, which completes these steps in the nested
    // call. A component that never got OnCreate gets no OnDestroy either.
    if (!c.IsDestroyed()) {
        if (c.created_) c.OnDestroy();
        c.MarkDestroyed();
    }
    --callbackDepth_;
    anyDestroyed_ = true;
}

void World::DestroyNow(SceneObject& object) {
    // Stops a second destroy that arrives from a callback of the first.
    if (object.Doomed()) return;
    std::vector<SceneObject*> nodes;
    CollectSubtree(object, nodes);
    // While their last callbacks run, nothing new may be created, added or parented below these nodes.
    for (SceneObject* n : nodes) n->dying_ = true;
    deactivations_ += nodes.size();
    // All components of the subtree get their last callbacks before any object is marked, so a
    // callback can still reach its object and the nodes around it.
    for (SceneObject* n : nodes) {
        for (std::size_t k = 0; k < n->components_.size(); ++k) DestroyNow(*n->components_[k]);
    }
    for (SceneObject* n : nodes) {
        n->MarkDestroyed();
        n->dying_ = false;
        n->activeInHierarchy_ = false;
    }
    anyDestroyed_ = true;
}

void World::KeepAcrossLoads(SceneObject* object) {
    if (object == nullptr || object->IsDestroyed() || object->isTemplate_) return;
    // Children need no flag of their own: UnloadScene looks at roots only, and a kept root keeps
    // its subtree.
    if (object->transform_.Parent() != nullptr) {
        Log::Warning("World", "only root objects survive scene loads [" + object->Name() + "]");
        return;
    }
    object->survivesLoad_ = true;
}

// Forgets raw pointers first, then cuts links between living and dead objects, and frees last. It
// must not run while a callback of a destroyed object is still on the stack.
void World::FreeDestroyed() {
    if (!anyDestroyed_) {
        removedComponents_.clear();
        return;
    }
    anyDestroyed_ = false;
    auto dead = [](Component* c) { return c->IsDestroyed(); };
    // These lists hold plain pointers, so their dead entries must go before the components are
    // freed.
    std::erase_if(updateList_, dead);
    std::erase_if(lateUpdateList_, dead);
    std::erase_if(physicsUpdateList_, dead);
    std::erase_if(pendingStart_, dead);

    // The entries refuse to tie a live object to a destroyed one; should one slip through all the same, it
    // becomes a root at its world pose rather than keep a parent that is about to be freed.
    std::vector<Handle<SceneObject>> orphans;
    for (const auto& o : objects_) {
        Transform* parent = o->transform_.Parent();
        if (o->IsDestroyed() || parent == nullptr || !parent->Owner().IsDestroyed()) continue;
        Log::Error("World", "[" + o->Name() + "] was left under the destroyed [" + parent->Owner().Name() +
                                "]; it becomes a root");
        Transform& t = o->transform_;
        const Vec3 position = t.Position();
        const Quat rotation = t.Rotation();
        const Vec3 scale = t.LossyScale();
        t.parent_ = nullptr;
        t.localPosition_ = position;
        t.localRotation_ = rotation;
        t.localScale_ = scale;
        t.MarkDirty();
        // Activation waits until the freeing is done, since its callbacks may create objects and
        // so change objects_ during this walk.
        orphans.emplace_back(o.get());
    }

    std::vector<std::unique_ptr<Component>> deadComponents;
    std::vector<std::unique_ptr<SceneObject>> deadObjects;
    for (auto& o : objects_) {
        if (o->IsDestroyed()) {
            Transform* parent = o->transform_.Parent();
            // Only a dead object below a living parent has to be unlinked; below a dead parent
            // both are freed together.
            if (parent != nullptr && !parent->Owner().IsDestroyed()) {
                auto& s = parent->children_;
                s.erase(std::remove(s.begin(), s.end(), &o->transform_), s.end());
            }
            // The components of a dead object are freed with it, so they need no sorting out.
            continue;
        }
        auto& comps = o->components_;
        for (auto& c : comps)
            if (c->IsDestroyed()) deadComponents.push_back(std::move(c));
        // Moving a pointer out leaves a null entry behind, which is what this removes.
        std::erase_if(comps, [](const std::unique_ptr<Component>& c) { return c == nullptr; });
    }
    for (auto& o : objects_)
        if (o->IsDestroyed()) deadObjects.push_back(std::move(o));
    std::erase_if(objects_, [](const std::unique_ptr<SceneObject>& o) { return o == nullptr; });
    // Destructors run only now, when objects_ and the component lists hold no gaps.
    deadComponents.clear();
    deadObjects.clear();
    removedComponents_.clear();
    for (const auto& h : orphans)
        if (SceneObject* o = h.Get()) ActivationChanged(*o);
}

void World::NoteMoved(SceneObject& object) {
    // Poses set during a build are not reported as moves.
    if (object.isTemplate_ || buildDepth_ > 0) return;
    ForEachSystem([&](WorldSystem& s) { s.OnObjectMoved(object); });
}

void World::NotifyMoves(SceneObject& object, bool notify) { object.notifyMoves_ = notify; }

// ---- Find ----

SceneObject* World::FindWithTag(std::string_view tag) const {
    // New objects are appended and removals keep the order, so among several matches the oldest
    // active one is returned.
    for (const auto& o : objects_)
        if (!o->IsDestroyed() && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->IsDestroyed() && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

SceneObject* World::FindByName(std::string_view name) const {
    for (const auto& o : objects_)
        if (!o->IsDestroyed() && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

// Includes inactive objects, which the Find methods skip. The result is a copy, so objects may be
// created while walking it.
std::vector<SceneObject*> World::LiveObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    for (const auto& o : objects_)
        if (!o->IsDestroyed()) out.push_back(o.get());
    return out;
}

// ---- Time ----

void World::SetTimeScale(float scale) {
    // Written as a negated comparison because NaN fails every comparison and is refused this way
    // too. Zero is allowed and halts game time and physics.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        Log::Error("World", "refused time scale " + std::to_string(scale));
        return;
    }
    time_.timeScale = scale;
}

void World::SetFixedDeltaTime(float step) {
    // Zero is refused because Tick's physics loop subtracts the step and would make no progress.
    if (!(step > 0.0f) || !std::isfinite(step)) {
        Log::Error("World", "refused physics step " + std::to_string(step));
        return;
    }
    time_.fixedDeltaTime = step;
}

// ---- Frame ----

const std::vector<WorldSystem*>& World::OrderedSystems() const {
    // The list is not rebuilt while a loop walks it; a system added meanwhile joins once
    // systemLoopDepth_ is back at 0.
    if ((systemsDirty_ || orderedSystems_.size() != systems_.size()) && systemLoopDepth_ == 0) {
        orderedSystems_.clear();
        for (const auto& [key, s] : systems_) orderedSystems_.push_back(s.get());
        std::sort(orderedSystems_.begin(), orderedSystems_.end(), [](WorldSystem* a, WorldSystem* b) {
            if (a->Order() != b->Order()) return a->Order() < b->Order();
            // Breaks ties, so the order does not hang on how systems_ happens to iterate.
            return a->sequence_ < b->sequence_;
        });
        systemsDirty_ = false;
    }
    return orderedSystems_;
}

void World::RunStarts() {
    while (!pendingStart_.empty()) {
        std::vector<Component*> batch;
        // Swapped out because OnStart may queue further components; the outer loop takes those in
        // the same call.
        batch.swap(pendingStart_);
        std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) {
            int pa = a->Type().startPriority, pb = b->Type().startPriority;
            // Lower priorities start first, then older objects; the stable sort leaves components
            // of one object with equal priority in the order they were queued.
            if (pa != pb) return pa < pb;
            return a->Owner().creationIndex_ < b->Owner().creationIndex_;
        });
        for (Component* c : batch) {
            // Cleared even when the component is skipped below, so its next OnEnable can queue it
            // again.
            c->pendingStart_ = false;
            if (c->IsDestroyed() || c->started_ || !c->liveEnabled_) continue;
            c->started_ = true;
            c->OnStart();
        }
    }
}

void World::Tick(float unscaledDelta) {
    inTick_ = true;
    // A negative or non-finite delta counts as a frame in which no time passes.
    if (!std::isfinite(unscaledDelta) || unscaledDelta < 0.0f) unscaledDelta = 0.0f;
    unscaledDelta = std::min(unscaledDelta, time_.maximumDeltaTime);
    time_.unscaledDeltaTime = unscaledDelta;
    // At a time scale of 0.5, a frame of 0.02 seconds advances game time by 0.01 and unscaled time
    // by 0.02.
    time_.deltaTime = unscaledDelta * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaledDelta;
    ++time_.frameCount;

    // 1. Input
    ForEachSystem([&](WorldSystem& s) { s.OnInput(); });

    // 2. Fixed physics steps
    if (time_.timeScale > 0.0f) {
        // Frame time is saved up and spent in whole steps: with a step of 0.02, a frame of 0.05
        // runs two steps, if the limit allows, and carries 0.01 over.
        physicsAccumulator_ += time_.deltaTime;
        int steps = 0;
        const double step = time_.fixedDeltaTime;
        // The small tolerance keeps a rounding error from pushing a due step into the next frame.
        while (physicsAccumulator_ + 1e-7 >= step && steps < time_.maxPhysicsStepsPerFrame) {
            inPhysicsStep_ = true;
            for (std::size_t i = 0; i < physicsUpdateList_.size(); ++i) {
                Component* c = physicsUpdateList_[i];
                // Starts run after physics, so a component's first OnPhysicsUpdate comes in a
                // frame after its OnStart.
                if (c->started_ && c->liveEnabled_ && !c->IsDestroyed()) c->OnPhysicsUpdate();
            }
            ForEachSystem([&](WorldSystem& s) { s.OnPhysicsStep(time_.fixedDeltaTime); });
            inPhysicsStep_ = false;
            physicsAccumulator_ -= step;
            time_.fixedTime += step;
            ++steps;
        }
        // At the step limit a backlog of more than one step is dropped, so a slow frame does not
        // load more work onto the next. With a step of 0.02 and a limit of 3, a frame of 0.1 runs
        // three steps and discards the remaining 0.04.
        if (steps == time_.maxPhysicsStepsPerFrame && physicsAccumulator_ > step) physicsAccumulator_ = 0.0;
    }

    // 3. First-frame calls
    RunStarts();

    // 4. Frame updates
    for (std::size_t i = 0; i < updateList_.size(); ++i) {
        Component* c = updateList_[i];
        if (c->started_ && c->liveEnabled_ && !c->IsDestroyed()) c->OnUpdate();
    }
    ForEachSystem([&](WorldSystem& s) { s.OnAfterUpdate(time_.deltaTime); });

    // 5. Routines waiting for time, frames or conditions
    ResumeRoutines(false);

    // 6. Animation pass
    ForEachSystem([&](WorldSystem& s) { s.OnAnimationPass(time_.deltaTime); });

    // 7. Late updates
    for (std::size_t i = 0; i < lateUpdateList_.size(); ++i) {
        Component* c = lateUpdateList_[i];
        if (c->started_ && c->liveEnabled_ && !c->IsDestroyed()) c->OnLateUpdate();
    }
    ForEachSystem([&](WorldSystem& s) { s.OnAfterLateUpdate(time_.deltaTime); });

    // 8. Drawing
    ForEachSystem([&](WorldSystem& s) { s.OnDraw(); });

    // 9. End-of-frame routines
    ResumeRoutines(true);

    // 10. Delayed destroys, freeing, scene load
    if (!delayedDestroys_.empty()) {
        // The due list is a member, so that both lists keep their capacity from frame to frame.
        std::vector<std::pair<Handle<Object>, double>>& due = dueDestroys_;
        // Callbacks run by DestroyNow may ask for new delayed destroys; these go into the emptied
        // list and not into the one being walked.
        due.swap(delayedDestroys_);
        for (auto& [handle, at] : due) {
            Object* o = handle.Get();
            // An empty handle means the object was destroyed before its delay ran out.
            if (o == nullptr) continue;
            if (time_.time + 1e-6 >= at) {
                if (auto* so = dynamic_cast<SceneObject*>(o))
                    DestroyNow(*so);
                else if (auto* c = dynamic_cast<Component*>(o))
                    DestroyNow(*c);
            } else {
                delayedDestroys_.emplace_back(handle, at);
            }
        }
        due.clear();
    }
    // Placed after the frame's callbacks, when the update lists are no longer being walked.
    FreeDestroyed();
    std::erase_if(routines_, [this](const std::unique_ptr<RoutineRecord>& r) {
        // A record that is still running stays, because its coroutine frame is in use.
        if (!r->finished || r->running) return false;
        // The id entry goes together with the record, so no id leads to freed memory.
        routineById_.erase(r->id);
        return true;
    });
    if (pendingScene_ >= 0) {
        int index = pendingScene_;
        // Cleared before loading, so a scene asked for by the loading scene's own callbacks is
        // kept for the next frame.
        pendingScene_ = -1;
        LoadSceneAt(index);
    }
    ForEachSystem([&](WorldSystem& s) { s.OnFrameEnd(); });
    inTick_ = false;
}

// ---- Scenes ----

void World::LoadScene(int buildIndex) {
    if (tearingDown_) return;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
        Log::Error("World", "<color=red>No scene at build index</color> [" + std::to_string(buildIndex) + "]");
        return;
    }
    // Only notes the index, which Tick loads at the end of the frame; a later request replaces an
    // earlier one.
    pendingScene_ = buildIndex;
}

void World::UnloadScene() {
    // The roots are collected first, since callbacks run by DestroyNow may add to objects_.
    std::vector<SceneObject*> roots;
    for (const auto& o : objects_)
        if (!o->IsDestroyed() && o->transform_.Parent() == nullptr && !o->survivesLoad_) roots.push_back(o.get());
    for (SceneObject* r : roots) DestroyNow(*r);
    delayedDestroys_.clear();
    FreeDestroyed();
}

bool World::LoadSceneNow(int buildIndex) {
    if (tearingDown_) {
        ReportMisuse("World", "refused to load a scene while the world is torn down");
        return false;
    }
    if (inTick_ || callbackDepth_ > 0) {
        // Unloading now would free the component whose callback asked for it.
        LoadScene(buildIndex);
        // For a queued load, true says only that the index exists, not that the scene has loaded.
        return buildIndex >= 0 && buildIndex < static_cast<int>(scenes_.size());
    }
    return LoadSceneAt(buildIndex);
}

bool World::LoadSceneAt(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(scenes_.size())) {
        Log::Error("World", "<color=red>No scene at build index</color> [" + std::to_string(buildIndex) + "]");
        return false;
    }
    UnloadScene();
    // Set before the loader runs, so callbacks during loading already see the new index.
    activeScene_ = buildIndex;
    return ContentLoader::LoadScene(*this, scenes_[static_cast<std::size_t>(buildIndex)]);
}

SceneObject* World::Template(std::string_view name) {
    auto it = templatesByName_.find(std::string(name));
    if (it != templatesByName_.end()) return it->second;
    // The loader checks this chain before it asks for a template, so a template that places itself
    // (directly, through others or through an asset reference) is reported there instead of recursing.
    templatesLoading_.emplace_back(name);
    SceneObject* t = ContentLoader::LoadTemplate(*this, name);
    templatesLoading_.pop_back();
    // The result is stored even when it is null, so a template that failed to load is not tried
    // again.
    templatesByName_[std::string(name)] = t;
    return t;
}

Preferences& World::Prefs() {
    // Preferences handed in from outside win; the world's own are created on first use.
    if (prefs_ != nullptr) return *prefs_;
    if (!ownPrefs_) ownPrefs_ = std::make_unique<Preferences>(Preferences::DefaultPath());
    return *ownPrefs_;
}

// ---- Routines ----

RoutineHandle World::StartRoutineFor(Component& owner, Routine routine, std::string_view name) {
    if (!routine.Valid()) return {};
    if (owner.IsDestroyed() || !owner.Owner().ActiveInHierarchy() || tearingDown_) {
        Log::Warning("Routine", "not started on an inactive or destroyed object [" + owner.Owner().Name() + "]");
        return {};
    }
    // Held through a pointer, so the address given to the coroutine's promise stays good when
    // routines_ grows.
    auto record = std::make_unique<RoutineRecord>();
    RoutineRecord* r = record.get();
    r->world = this;
    r->owner = &owner;
    r->id = nextRoutineId_++;
    r->name = std::string(name);
    // Read before the move below, which empties routine.
    r->current = routine.Native();
    routine.Native().promise().record = r;
    r->top = std::move(routine);
    routines_.push_back(std::move(record));
    routineById_[r->id] = r;

    // Marks the frame as executing: if the body stops itself, FinishRoutine must not destroy the
    // frame it is running in.
    r->running = true;
    ++callbackDepth_;
    // The body runs at once, up to its first wait, before the caller gets the handle.
    r->current.resume();
    --callbackDepth_;
    r->running = false;
    RoutineHandle handle(MakeHandle(&owner), r->id);
    // Now that running is false, this call can release the frame that an earlier one had to leave.
    if (r->finished || r->stopped) FinishRoutine(*r);
    return handle;
}

void World::FinishRoutine(RoutineRecord& r) {
    r.stopped = true;
    r.finished = true;
    r.wait = RoutineRecord::Wait::None;
    // Releases whatever the condition had captured.
    r.until = nullptr;
    if (!r.running) r.top = Routine{};
}

bool World::IsRoutineRunning(std::uint32_t id) const {
    auto it = routineById_.find(id);
    // Finished records are erased by Tick, so an unknown id simply means not running.
    return it != routineById_.end() && !it->second->finished && !it->second->stopped;
}

void World::StopRoutine(std::uint32_t id) {
    auto it = routineById_.find(id);
    if (it == routineById_.end()) return;
    FinishRoutine(*it->second);
}

std::size_t World::RunningRoutines() const {
    std::size_t n = 0;
    for (const auto& r : routines_)
        if (!r->finished && !r->stopped) ++n;
    return n;
}

// Without byName the name is ignored and all routines of the component end. Records are only
// marked, never erased here, so a ResumeRoutines pass further up the stack keeps its indices.
void World::StopRoutinesOf(const Component* component, std::string_view name, bool byName) {
    for (std::size_t i = 0; i < routines_.size(); ++i) {
        RoutineRecord& r = *routines_[i];
        if (r.owner != component || r.finished) continue;
        if (byName && r.name != name) continue;
        FinishRoutine(r);
    }
}

void World::ResumeRoutines(bool endOfFrame) {
    const long long frame = time_.frameCount;
    // Routines started or re-armed during this pass carry this frame's number and wait for the next.
    const std::size_t count = routines_.size();
    for (std::size_t i = 0; i < count && i < routines_.size(); ++i) {
        // The record stays at its address even if the resumed body starts more routines and
        // routines_ grows.
        RoutineRecord* r = routines_[i].get();
        if (r->finished || r->stopped || r->running) continue;
        bool due = false;
        switch (r->wait) {
            case RoutineRecord::Wait::EndOfFrame: due = endOfFrame; break;
            case RoutineRecord::Wait::Seconds:
                // The wait counts game time, so it stands still at time scale 0, and it never ends
                // in the frame it was set.
                due = !endOfFrame && r->setFrame < frame && time_.time + 1e-6 >= r->resumeAt;
                break;
            // A routine with resumeFrame 12 is due from frame 12 on.
            case RoutineRecord::Wait::Frames: due = !endOfFrame && frame >= r->resumeFrame; break;
            case RoutineRecord::Wait::Until: due = !endOfFrame && r->setFrame < frame && r->until && r->until(); break;
            case RoutineRecord::Wait::None: break;
        }
        // Checked again because the until condition is user code and may have stopped this very
        // routine.
        if (!due || r->finished || r->stopped) continue;
        Component* owner = r->owner;
        // An inactive owner ends the routine for good; it does not resume when the object is
        // switched on again.
        if (owner->IsDestroyed() || !owner->Owner().ActiveInHierarchy()) {
            FinishRoutine(*r);
            continue;
        }
        // Reset before resuming, so that a wait set by the body during this run is not
        // overwritten.
        r->wait = RoutineRecord::Wait::None;
        r->running = true;
        r->current.resume();
        r->running = false;
        if (r->finished || r->stopped) FinishRoutine(*r);
    }
}

}  // namespace platform
