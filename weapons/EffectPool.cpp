/*
 * Serves effect copies from one bucket per template. Spawn looks for a slot whose copy is inactive
 * or gone, calls Make while there is room, and otherwise takes over the oldest copy. The world's
 * deactivation count, less the pool's own switching, tells it when that search can be skipped.
 */
#include "weapons/EffectPool.h"

#include "platform/effects/ParticleEmitter.h"
#include "weapons/DestroyObject.h"

using namespace platform;

// The returned reference holds only until the next call, which may grow buckets_ and move its
// elements.
EffectPool::Bucket& EffectPool::BucketOf(const SceneObject& prefab) {
    for (Bucket& b : buckets_) {
        if (b.prefab == &prefab && b.prefabHandle.Get() == &prefab) return b;
    }
    // A template freed and another made at its address must not inherit its copies.
    for (Bucket& b : buckets_) {
        if (b.prefabHandle.Get() == nullptr) {
            b = Bucket{};
            b.prefab = &prefab;
            b.prefabHandle = prefab.GetHandle();
            return b;
        }
    }
    Bucket& b = buckets_.emplace_back();
    b.prefab = &prefab;
    b.prefabHandle = prefab.GetHandle();
    b.copies.reserve(kMaxCopies);
    return b;
}

SceneObject* EffectPool::Make(const SceneObject& prefab, Transform* parent, float lifetime) {
    InstantiateOptions options;
    options.parent = parent;
    SceneObject* copy = GetWorld().Instantiate(prefab, options);
    if (copy == nullptr) return nullptr;
    ++made_;
    copy->SetHideFlags(kHideInHierarchy);
    for (ParticleEmitter* emitter : copy->GetComponentsInChildren<ParticleEmitter>(true))
        if (emitter->stopAction == EmitterStopAction::Destroy) emitter->stopAction = EmitterStopAction::Disable;
    DestroyObject* timer = copy->GetComponent<DestroyObject>();
    if (timer == nullptr && lifetime > 0.0f) timer = copy->AddComponent<DestroyObject>();
    // A timer that came with the template keeps its own destroyTime when no lifetime is given, but
    // is still switched to deactivating, or its copy could not be reused.
    if (timer != nullptr) {
        if (lifetime > 0.0f) timer->destroyTime = lifetime;
        timer->ReturnToPool();
    }
    return copy;
}

SceneObject* EffectPool::Spawn(const SceneObject& prefab, const Vec3& position, const Quat& rotation, Transform* parent,
                               float lifetime) {
    Bucket& bucket = BucketOf(prefab);
    const std::uint64_t before = Foreign();
    SceneObject* copy = nullptr;
    std::size_t slot = bucket.copies.size();
    // An equal count means nothing has been freed since all copies were seen busy, so slot stays
    // at the end and the scan is skipped.
    if (bucket.allBusyAt != before) {
        bucket.allBusyAt = kUnknown;
        for (std::size_t i = 0; i < bucket.copies.size(); ++i) {
            SceneObject* c = bucket.copies[i].Get();
            if (c == nullptr || !c->ActiveSelf()) {
                // A destroyed copy leaves copy null with a valid slot, and the new object made
                // below goes into that slot.
                copy = c;
                slot = i;
                break;
            }
        }
    }
    // Every copy busy: this spawn leaves them all busy again, unless something else is switched off meanwhile.
    const bool allBusy = slot == bucket.copies.size();
    if (allBusy && bucket.copies.size() >= kMaxCopies) {
        // All busy: the oldest copy becomes the newest.
        slot = bucket.oldest;
        // The index runs as a ring over the full bucket: after 63 comes 0.
        bucket.oldest = (bucket.oldest + 1) % kMaxCopies;
        copy = bucket.copies[slot].Get();
        if (copy != nullptr) {
            // Switching off first makes the later activation a real one, so the copy's
            // DestroyObject restarts its time and colours. Counting it in own_ keeps Foreign()
            // level: 10 - 3 and 11 - 4 are both 7.
            copy->SetActive(false);
            ++own_;
        }
    }

    if (copy == nullptr) {
        copy = Make(prefab, parent, lifetime);
        if (copy == nullptr) return nullptr;
        copy->GetTransform().SetPositionAndRotation(position, rotation);
        if (!copy->ActiveSelf()) copy->SetActive(true);
        if (slot < bucket.copies.size())
            bucket.copies[slot] = copy->GetHandle();
        else
            bucket.copies.push_back(copy->GetHandle());
    } else {
        Transform& t = copy->GetTransform();
        if (t.Parent() != parent) t.SetParent(parent, false);
        // Pose and lifetime are set before activation, so whatever runs on enable already sees the
        // new values.
        t.SetPositionAndRotation(position, rotation);
        if (lifetime > 0.0f)
            if (DestroyObject* timer = copy->GetComponent<DestroyObject>()) timer->destroyTime = lifetime;
        copy->SetActive(true);
    }
    // The mark is stored only if no other deactivation happened during this spawn and the copy is
    // really active; otherwise the next spawn scans again.
    if (allBusy && Foreign() == before && copy->ActiveSelf()) bucket.allBusyAt = before;
    return copy;
}
