#include "weapons/ShellControll.h"

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "weapons/Surface.h"

using namespace platform;

namespace {

/// Size of the sensing box of a case that has no collider of its own to take it from. [Units: m]
constexpr float kCaseSize = 0.02f;
constexpr float kSenseScale = 5.0f;
constexpr float kFreezeAfter = 0.5f;   ///< seconds after landing. [Units: s]
constexpr float kRemoveAfter = 10.0f;  ///< seconds after landing. [Units: s]

}  // namespace

void ShellControll::OnStart() {
    SceneObject& shell = Owner();
    World& world = GetWorld();
    RigidBody* body = shell.GetOrAddComponent<RigidBody>();
    _rigidbody = body->HandleOf<RigidBody>();
    SoundSource* audio = shell.AddComponent<SoundSource>();
    audio->spatialBlend = 1.0f;
    audio->volume = 0.5f;
    audio->minDistance = 1.0f;
    audio->maxDistance = 100.0f;
    _audio = audio->HandleOf<SoundSource>();

    // The sensing box is five times the case: a solid box of the case, when it has one, gives its size.
    Vec3 size{kCaseSize};
    if (const BoxCollider* own = shell.GetComponent<BoxCollider>()) size = own->size;
    BoxCollider* sense = shell.AddComponent<BoxCollider>();
    sense->isTrigger = true;
    sense->size = size * kSenseScale;
    sense->ShapeChanged();
    sensor_ = sense->HandleOf<BoxCollider>();

    GetTransform().SetParent(nullptr, true);
    Random& random = world.Rand();
    const SceneObject* point = ShellPoint.Get();
    const Vec3 forward = point != nullptr ? point->GetTransform().Forward() : GetTransform().Forward();
    body->SetUseGravity(true);
    body->SetKinematic(false);
    body->SetVelocity(forward * random.Range(1.0f, 3.0f));
    GetTransform().Rotate(Vec3{static_cast<float>(random.Range(-30, 30)), 0.0f, 0.0f});
    GetTransform().Rotate(Vec3{0.0f, static_cast<float>(random.Range(-20, 20)), 0.0f});
}

void ShellControll::OnTriggerEnter(Collider& other) {
    if (landed_) return;
    const Surface* surface = other.Owner().GetComponent<Surface>();
    if (surface == nullptr) return;
    landed_ = true;
    if (BoxCollider* sense = sensor_.Get()) GetWorld().Destroy(sense);
    if (RigidBody* body = _rigidbody.Get()) body->SetKinematic(false);
    StartRoutine(RigidbodyTimeout());
    const auto& sounds = surface->ShellDropSounds;
    if (SoundSource* audio = _audio.Get(); audio != nullptr && !sounds.empty()) {
        // Uniform over the whole list.
        const auto index = static_cast<std::size_t>(GetWorld().Rand().Range(0, static_cast<int>(sounds.size())));
        if (sounds[index] != nullptr) audio->PlayOneShot(sounds[index]);
    }
    GetWorld().Destroy(&Owner(), kRemoveAfter);
}

Routine ShellControll::RigidbodyTimeout() {
    co_await Seconds(kFreezeAfter);
    if (RigidBody* body = _rigidbody.Get()) body->SetKinematic(true);
}
