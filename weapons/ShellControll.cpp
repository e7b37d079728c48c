/*
 * Throws a cartridge case and times its end after landing. OnStart builds the components once and
 * calls Launch; a later OnEnable only requests a new throw, which OnUpdate carries out. The first
 * touch of a Surface starts the clock that freezes the case and then removes it or hands it back
 * to the pool.
 */
#include "weapons/ShellControll.h"

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "weapons/Surface.h"

using namespace platform;

namespace {

/// Size of the sensing box of a case that has no box of its own to take it from. [Units: m]
constexpr float kCaseSize = 0.02f;
constexpr float kSenseScale = 5.0f;
constexpr float kFreezeAfter = 0.5f;   // seconds after landing. [Units: s]
constexpr float kRemoveAfter = 10.0f;  // seconds after landing. [Units: s]

}  // namespace

void ShellControll::OnStart() {
    started_ = true;
    SceneObject& shell = Owner();
    RigidBody* body = shell.GetOrAddComponent<RigidBody>();
    _rigidbody = body->HandleOf<RigidBody>();
    SoundSource* audio = shell.AddComponent<SoundSource>();
    audio->spatialBlend = 1.0f;
    audio->volume = 0.5f;
    audio->minDistance = 1.0f;
    audio->maxDistance = 100.0f;
    _audio = audio->HandleOf<SoundSource>();

    // The sensing box is five times the case: the case's own solid box, when it has one, gives its size.
    Vec3 size{kCaseSize};
    // Read before the sensing box is added, as both are BoxColliders and the lookup could
    // otherwise find the new one. Without an own box the sensor measures 0.02 * 5 = 0.1 m.
    if (const BoxCollider* own = shell.GetComponent<BoxCollider>()) size = own->size;
    BoxCollider* sense = shell.AddComponent<BoxCollider>();
    sense->isTrigger = true;
    sense->size = size * kSenseScale;
    sense->ShapeChanged();
    sensor_ = sense->HandleOf<BoxCollider>();
    Launch();
}

void ShellControll::OnEnable() {
    // The first enabling may come before OnStart has made the components; OnStart does that throw
    // itself.
    if (started_) launchPending_ = true;
}

void ShellControll::Launch() {
    launchPending_ = false;
    landed_ = false;
    frozen_ = false;
    sinceLanding_ = 0.0f;
    // Landing switched the sensor off, so a reused case needs it on again to notice its next
    // surface.
    if (BoxCollider* sense = sensor_.Get()) sense->SetEnabled(true);
    GetTransform().SetParent(nullptr, true);
    Random& random = GetWorld().Rand();
    const SceneObject* point = ShellPoint.Get();
    const Vec3 forward = point != nullptr ? point->GetTransform().Forward() : GetTransform().Forward();
    if (RigidBody* body = _rigidbody.Get()) {
        body->SetUseGravity(true);
        // A reused case was frozen as kinematic; it must be released before the velocity is set
        // for the throw to move it.
        body->SetKinematic(false);
        body->SetVelocity(forward * random.Range(1.0f, 3.0f));
    }
    GetTransform().Rotate(Vec3{static_cast<float>(random.Range(-30, 30)), 0.0f, 0.0f});
    GetTransform().Rotate(Vec3{0.0f, static_cast<float>(random.Range(-20, 20)), 0.0f});
}

void ShellControll::OnUpdate() {
    if (launchPending_) Launch();
    if (!landed_) return;
    sinceLanding_ += GetWorld().DeltaTime();
    if (!frozen_ && sinceLanding_ >= kFreezeAfter) {
        frozen_ = true;
        if (RigidBody* body = _rigidbody.Get()) body->SetKinematic(true);
    }
    if (sinceLanding_ >= kRemoveAfter) {
        // Stops the clock, so a deactivated case is not handled again before its next throw.
        landed_ = false;
        if (pooled_)
            Owner().SetActive(false);
        else
            GetWorld().Destroy(&Owner());
    }
}

void ShellControll::OnTriggerEnter(Collider& other) {
    // Only the first surface counts, and touches before a pending throw are ignored because the
    // case still belongs to its previous flight.
    if (landed_ || launchPending_) return;
    const Surface* surface = other.Owner().GetComponent<Surface>();
    if (surface == nullptr) return;
    landed_ = true;
    if (BoxCollider* sense = sensor_.Get()) sense->SetEnabled(false);
    if (RigidBody* body = _rigidbody.Get()) body->SetKinematic(false);
    const auto& sounds = surface->ShellDropSounds;
    if (SoundSource* audio = _audio.Get(); audio != nullptr && !sounds.empty()) {
        // Every sound of the list can be drawn.
        const auto index = static_cast<std::size_t>(GetWorld().Rand().Range(0, static_cast<int>(sounds.size())));
        if (sounds[index] != nullptr) audio->PlayOneShot(sounds[index]);
    }
}
