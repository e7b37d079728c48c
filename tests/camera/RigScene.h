#pragma once
// A player character with its camera rig on a floor, for the rig's tests.

#include "camera/CameraController.h"
#include "inventory/InventoryManager.h"
#include "platform/display/Camera.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "tests/character/MovementScene.h"
#include "weapons/WeaponController.h"

namespace camera_tests {

struct Rig {
    character_tests::Walker walker;
    CameraController* rig = nullptr;
    platform::Transform* camera = nullptr;
    platform::Transform* pivot = nullptr;
};

class RigWorld : public character_tests::MovementWorld {
protected:
    explicit RigWorld(float frameStep = 1.0f / 60.0f) : character_tests::MovementWorld(frameStep) {}

    /// A standing third-person character facing +z at the origin with its rig: the pivot 5 m behind, the
    /// camera 1.5 m in front of the pivot and 0.5 m to the right.
    Rig MakeRig(CharacterHelper::CameraType view = CharacterHelper::CameraType::ThirdPerson) {
        Floor();
        Rig r;
        r.walker = MakeWalker({0.0f, 0.0f, 0.0f}, view);
        platform::SceneObject* holder = W().CreateObject("Rig", &r.walker.root->GetTransform());
        holder->AddComponent<platform::Camera>();
        r.rig = holder->AddComponent<CameraController>();
        r.rig->CameraOffset.normCameraOffsetX = 0.5f;
        r.rig->CameraOffset.normDistance = 1.5f;
        platform::SceneObject* eye = W().CreateObject("Eye", &holder->GetTransform());
        r.rig->CameraPosition = eye->GetHandle();
        Settle();
        r.camera = &holder->GetTransform();
        r.pivot = r.rig->MainCamera.Get() != nullptr ? &r.rig->MainCamera.Get()->GetTransform() : nullptr;
        return r;
    }

    /// A weapon in the character's hand (its inventory's active weapon).
    WeaponController* GiveWeapon(Rig& r) {
        Controller& c = *r.walker.controller;
        InventoryManager* inventory = c.inventoryManager.Get();
        if (inventory == nullptr) {
            inventory = r.walker.root->AddComponent<InventoryManager>();
            c.inventoryManager = platform::Handle<InventoryManager>(inventory);
        }
        platform::SceneObject* gun = W().CreateObject("Gun", &r.walker.root->GetTransform());
        auto* weapon = gun->AddComponent<WeaponController>();
        weapon->Controller = platform::Handle<Controller>(&c);
        inventory->currentWeapon = gun->GetHandle();
        inventory->WeaponController = platform::Handle<WeaponController>(weapon);
        inventory->hasAnyWeapon = true;
        return weapon;
    }

    void MoveMouse(platform::Vec2 movement) {
        W().GetSystem<platform::InputSystem>().Scripted().Push(
            platform::InputEvent::MouseMoveTo(platform::InputScript::kMouse, {400.0f, 300.0f}, movement));
    }
};

}  // namespace camera_tests
