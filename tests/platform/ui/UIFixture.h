/*
 * Builds a small UI world in its constructor and lets tests drive it with scripted input. Element
 * and Button put rectangles under the shared canvas or a given parent, while the mouse, finger and
 * key helpers push events into the scripted source. A test then runs Frames so that the world
 * takes those events in; Click and Tap run their own frames. mouse_ carries the last pointer
 * position from one MouseTo to the next.
 */
#pragma once
// A world with scripted standard devices, an event system and a 1920 x 1080 overlay canvas, plus helpers
// that build elements and drive the mouse and fingers.

#include "platform/core/SceneObject.h"
#include "platform/display/Display.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UICanvas.h"
#include "platform/ui/UIEventTrigger.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIGraphic.h"
#include "tests/support/WorldFixture.h"

namespace testing_support {

class UIFixture : public WorldFixture {
protected:
    UIFixture() {
        input_ = &W().GetSystem<platform::InputSystem>();
        input_->Scripted().PushStandardDevices();
        eventSystem_ = W().CreateObject("EventSystem")->AddComponent<platform::UIEvents>();
        canvas_ = W().CreateObject("Canvas")->AddComponent<platform::UICanvas>();
        // Runs one frame so that the devices, event system and canvas have been through an update
        // before a test adds elements.
        Frames(1);
    }

    platform::ScriptedInputSource& Script() { return input_->Scripted(); }
    platform::Transform* CanvasT() { return &canvas_->Owner().GetTransform(); }

    /// An element with an image, placed by anchors.
    platform::SceneObject* Element(std::string name, platform::Transform* parent, platform::Vec2 size,
                                   platform::Vec2 position = {0, 0}, platform::Vec2 anchorMin = {0.5f, 0.5f},
                                   platform::Vec2 anchorMax = {0.5f, 0.5f}, platform::Vec2 pivot = {0.5f, 0.5f}) {
        platform::SceneObject* o = W().CreateObject(std::move(name), parent ? parent : CanvasT());
        auto* r = o->AddComponent<platform::UIRect>();
        r->SetAnchors(anchorMin, anchorMax);
        r->SetPivot(pivot);
        // With equal anchors this is the element's own size. With anchors apart it is added to the
        // span between them, so {-20, -20} on a fully stretched element leaves 10 units on each
        // side.
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(position);
        o->AddComponent<platform::UIImage>();
        return o;
    }
    platform::UIButton* Button(std::string name, platform::Vec2 size, platform::Vec2 position,
                               platform::Transform* parent = nullptr) {
        return Element(std::move(name), parent, size, position)->AddComponent<platform::UIButton>();
    }

    /// Screen point of an element's centre (pixels).
    static platform::Vec2 Centre(platform::SceneObject* o) {
        platform::Vec3 c = o->GetComponent<platform::UIRect>()->WorldCenter();
        // On the overlay canvas world x and y are already screen pixels, so dropping z is enough.
        return {c.x, c.y};
    }

    void MouseTo(platform::Vec2 p) {
        // The delta is measured from mouse_, so mouse_ may change only after the push: going from
        // {960, 540} to {960, 550} sends {0, 10}.
        Script().Push(platform::InputEvent::MouseMoveTo(platform::InputScript::kMouse, p, p - mouse_));
        mouse_ = p;
    }
    void MouseButton(bool down) {
        Script().Push(
            platform::InputEvent::MouseButtonChange(platform::InputScript::kMouse, platform::MouseButton::Left, down));
    }
    /// Press at p (one frame), release at q (next frame).
    void Click(platform::Vec2 p, std::optional<platform::Vec2> q = std::nullopt) {
        MouseTo(p);
        MouseButton(true);
        // Press and release get separate frames, so the press is handled before the pointer moves
        // on to q.
        Frames(1);
        MouseTo(q.value_or(p));
        MouseButton(false);
        Frames(1);
    }
    void Finger(int id, platform::TouchPhase phase, platform::Vec2 p) {
        Script().Push(platform::InputEvent::TouchChange(platform::InputScript::kTouchscreen, id, phase, p));
    }
    void KeyEvent(platform::Key k, bool down) {
        Script().Push(platform::InputEvent::KeyChange(platform::InputScript::kKeyboard, k, down));
    }
    void Tap(platform::Key k) {
        KeyEvent(k, true);
        Frames(1);
        KeyEvent(k, false);
        Frames(1);
    }

    platform::InputSystem* input_ = nullptr;
    platform::UIEvents* eventSystem_ = nullptr;
    platform::UICanvas* canvas_ = nullptr;
    platform::Vec2 mouse_{0.0f};
};

}  // namespace testing_support
