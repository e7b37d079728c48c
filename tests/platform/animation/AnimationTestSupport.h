#pragma once
// Shared pieces of the animation tests: a world on the test content folder and a few helper components.

#include <string>
#include <vector>

#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/SceneObject.h"
#include "tests/support/WorldFixture.h"

namespace animation_test {

inline std::filesystem::path TestContent() {
    return std::filesystem::path(SHOOTER_SOURCE_DIR) / "tests/platform/animation/content";
}

/// A world whose content folder holds the test graphs.
class AnimationWorld : public testing_support::WorldFixture {
protected:
    explicit AnimationWorld(float step = 1.0f / 60.0f) : WorldFixture(step) {
        platform::WorldSettings s;
        s.seed = 7;
        s.contentRoot = TestContent();
        s.scenes = {"none"};
        ResetWorld(s);
    }

    platform::AnimationStateMachine* MakeCharacter(const std::string& graphName, const std::string& name = "Hero") {
        platform::SceneObject* o = W().CreateObject(name);
        auto* m = o->AddComponent<platform::AnimationStateMachine>();
        m->SetGraph(W().GetAssets().Load<platform::AnimationGraph>(graphName));
        return m;
    }
};

/// Records the methods that animation events call, with the frame they came in.
class EventReceiver final : public platform::Component {
    PLATFORM_COMPONENT(EventReceiver)
    struct Call {
        std::string method;
        float argument;
        long long frame;
    };
    std::vector<Call> calls;
    void PlayStepSound(float volume) { calls.push_back({"PlayStepSound", volume, GetWorld().GetTime().frameCount}); }
    void JumpApex() { calls.push_back({"JumpApex", 0.0f, GetWorld().GetTime().frameCount}); }
    int Count(const std::string& method) const {
        int n = 0;
        for (const Call& c : calls) n += c.method == method;
        return n;
    }
    static void Describe(auto& f) {
        f.Method("PlayStepSound", &EventReceiver::PlayStepSound).Method("JumpApex", &EventReceiver::JumpApex);
    }
};

}  // namespace animation_test
