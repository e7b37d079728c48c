// Head bobbing of the first-person view: four curves (idle, walk, run, crouch) built from the bobbing values
// of the weapon in hand or of the character, played one cycle at a time; the view changes curve only at the
// end of a cycle and blends into the new one.

#include <cmath>

#include "camera/CameraController.h"
#include "character/Controller.h"
#include "inventory/InventoryManager.h"
#include "platform/core/World.h"
#include "weapons/WeaponController.h"

using namespace platform;
using CharacterHelper::CameraType;

namespace {

constexpr float kAimDivider = 1.5f;         // the swing is smaller while aiming
constexpr float kCurveChangeBlend = 10.0f;  // per second, into the next curve
constexpr float kCurveChanged = 0.01f;      // [Units: degrees]

bool Moving(const AnimationStateMachine* machine) {
    if (machine == nullptr) return false;
    return std::fabs(machine->GetFloat("Horizontal")) > 0.3f || std::fabs(machine->GetFloat("Vertical")) > 0.3f;
}

}  // namespace

const FlatCurve& CameraController::CurveOf(BobbingCurve curve) const {
    switch (curve) {
        case BobbingCurve::Walk: return fpWalkCurve;
        case BobbingCurve::Run: return fpRunCurve;
        case BobbingCurve::Crouch: return fpCrouchCurve;
        case BobbingCurve::Idle: break;
    }
    return fpIdleCurve;
}

void CameraController::InitializeHeadBobbingValues(const ::WeaponController* weaponController) {
    const ::Controller* c = Controller.Get();
    if (weaponController != nullptr && !weaponController->bobbingValues.useCommonParameters)
        currentBobbingValues = weaponController->bobbingValues;
    else if (c != nullptr)
        currentBobbingValues = c->CameraParameters.bobbingValues;
    SetBoobingValues(currentBobbingValues.bobbingAmplitude, currentBobbingValues.bobbingDuration);
    currentCurve = newCurve = BobbingCurve::Idle;
    bobbingInitialized_ = true;
}

void CameraController::SetBoobingValues(float A, float D) {
    fpIdleCurve = FlatCurve{{0.0f, -A / 3.0f}, {D, A / 3.0f}, {2.0f * D, -A / 3.0f}};
    fpWalkCurve = FlatCurve{{0.0f, -A}, {D / 2.0f, A}, {D, -A}};
    fpRunCurve = FlatCurve{{0.0f, -1.5f * A}, {D / 4.0f, 1.5f * A}, {D / 2.0f, -1.5f * A}};
    fpCrouchCurve = FlatCurve{{0.0f, -0.5f * A}, {D / 2.0f, 0.5f * A}, {D, -0.5f * A}};
}

void CameraController::AdvanceBobbing(const ::Controller& c) {
    const float dt = GetWorld().DeltaTime();
    bool scopeAim = false;
    if (c.TypeOfCamera == CameraType::FirstPerson && isCameraAimEnabled)
        if (const ::InventoryManager* inventory = c.inventoryManager.Get())
            if (const ::WeaponController* weapon = inventory->ActiveWeapon()) scopeAim = weapon->useScope;
    bobbingTime += scopeAim ? 0.5f * dt : dt;
}

void CameraController::UpdateBobbing(const ::Controller& c) {
    // Bare hands and weapons call InitializeHeadBobbingValues when taken; a character that never took
    // anything bobs with its own values.
    if (!bobbingInitialized_) InitializeHeadBobbingValues(nullptr);
    const float dt = GetWorld().DeltaTime();
    const float divider = isCameraAimEnabled ? kAimDivider : 1.0f;
    const FlatCurve& current = CurveOf(currentCurve);
    const std::size_t keys = current.KeyCount();
    if (keys < 3) return;

    // At the end of a cycle, the curve for what the character does now.
    if (c.Owner().ActiveInHierarchy() && bobbingTime > current.Key(keys - 2).time) {
        BobbingCurve next = BobbingCurve::Idle;
        if (Moving(c.anim.Get()))
            next = c.isCrouch ? BobbingCurve::Crouch : (c.isSprint ? BobbingCurve::Run : BobbingCurve::Walk);
        if (next != newCurve) canUseNewBobbingCurve = false;
        newCurve = next;
    }

    if (newCurve == currentCurve && canUseNewBobbingCurve) {
        if (bobbingTime > current.Key(keys - 1).time) bobbingTime = current.Key(0).time;
        bobbingValue = current.Evaluate(bobbingTime) / divider;
        return;
    }
    // Blending into the next curve at its middle key; from there it plays on.
    const FlatCurve& next = CurveOf(newCurve);
    if (next.KeyCount() < 3) return;
    const float target = next.Key(1).value / divider;
    bobbingValue = Lerp(bobbingValue, target, dt * kCurveChangeBlend);
    if (std::fabs(bobbingValue - target) <= kCurveChanged) {
        currentCurve = newCurve;
        bobbingTime = next.Key(1).time;
        canUseNewBobbingCurve = true;
    }
}

Quat CameraController::BobbedRotation(const Transform& view) const {
    const Vec3 a = view.EulerAngles();
    switch (currentBobbingValues.bobbingRotationAxis) {
        case Helper::RotationAxes::X: return Euler(a.x - bobbingValue, a.y, 0.0f);
        case Helper::RotationAxes::Y: return Euler(a.x, a.y - bobbingValue, 0.0f);
        case Helper::RotationAxes::Z: break;
    }
    return Euler(a.x, a.y, -bobbingValue);
}
