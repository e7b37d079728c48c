// The shipped player graph and clips on the player template's skeleton: the names gameplay relies on, root
// motion at the character's speeds, a skeleton that visibly moves, foot curves, footsteps and the jump.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "platform/animation/AnimationStateMachine.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "tests/support/WorldFixture.h"

namespace {

using namespace platform;

// Loads the shipped graph onto a bare copy of the player's bones and lets each test drive it as
// gameplay would: set parameters, step the world, then read the current state, the object's
// position, the bones or the recorded steps. The bones are built before the machine is added.
// Googletest constructs the fixture anew for each test, so no pose, parameter or recorded step
// carries over from one test to the next.
class PlayerGraph : public testing_support::WorldFixture {
protected:
    PlayerGraph() {
        WorldSettings s;
        s.seed = 7;
        s.contentRoot = testing_support::ContentDir();
        s.scenes = {"none"};
        ResetWorld(s);
        // Opened before the graph is loaded so that content complaints land in it. It is local to
        // the constructor, so its counts and text are copied into members before it goes out of
        // scope.
        LogCapture log;
        SceneObject* player = W().CreateObject("Player");
        // The template's bone objects, by name and rest position (the components belong to gameplay).
        std::ifstream in(testing_support::ContentDir() / "templates/player.json");
        // Parsing throws on a missing or malformed file, so a test stops here instead of running
        // without a skeleton.
        const Json j = Json::parse(in);
        for (const Json& child : j["object"]["children"]) AddBones(child, player->GetTransform());
        m = player->AddComponent<AnimationStateMachine>();
        m->SetGraph(W().GetAssets().Load<AnimationGraph>("animation/character"));
        receiver = player->AddComponent<Steps>();
        // Errors and warnings count alike. The sum is only stored here; the name test is the one
        // that asserts it is zero and prints the log text.
        faults = log.Count(LogLevel::Error) + log.Count(LogLevel::Warning);
        logText = log.Dump();
    }

    // Depth-first: the parent object exists before its children, so each position is applied
    // relative to the bone above it. Only position is taken from the node. A node needs a name,
    // three position numbers and a children array, which may be empty.
    void AddBones(const Json& node, Transform& parent) {
        SceneObject* o = W().CreateObject(node["name"].get<std::string>(), &parent);
        const auto& p = node["position"];
        o->GetTransform().SetLocalPosition({p[0].get<float>(), p[1].get<float>(), p[2].get<float>()});
        for (const Json& child : node["children"]) AddBones(child, o->GetTransform());
    }

    /// Sets the bools named, clears the other locomotion bools.
    void Set(const std::vector<const char*>& on) {
        // Clearing comes first so that a name in the list wins. Floats and bools outside this
        // list, such as OnFloor or Horizontal, keep their last value; a test that changes them
        // must restore them itself.
        for (const char* b : {"Move", "Sprint", "Crouch", "Jump", "Movement in All Directions", "FPS", "Aim"})
            m->SetBool(b, false);
        for (const char* b : on) m->SetBool(b, true);
    }

    /// Metres per second of root motion over a second, measured after settling.
    Vec3 Velocity() {
        // Lets the start and blend states pass before measuring. The measured span must stay one
        // second, because the displacement is returned undivided: 4 m covered reads as 4 m/s.
        Step(1.5f);
        const Vec3 from = m->GetTransform().Position();
        Step(1.0f);
        return m->GetTransform().Position() - from;
    }

    class Steps final : public Component {
        PLATFORM_COMPONENT(Steps)
        std::vector<float> volumes;
        void PlayStepSound(float v) { volumes.push_back(v); }
        // Registers the method under the name that animation events use to reach it, so the string
        // has to match the one in the content.
        static void Describe(auto& f) { f.Method("PlayStepSound", &Steps::PlayStepSound); }
    };

    AnimationStateMachine* m = nullptr;
    // Points at a component owned by the player object, as the machine pointer does; neither is
    // deleted here.
    Steps* receiver = nullptr;
    int faults = 0;
    std::string logText;
};

TEST_F(PlayerGraph, HasEveryNameGameplayUsesSpelledAsItIs) {
    EXPECT_EQ(faults, 0) << logText;
    ASSERT_NE(m->Graph(), nullptr);
    for (const char* p : {"Move",
                          "MoveButtonHasPressed",
                          "PressMoveAxis",
                          "Forward",
                          "ForwardRight",
                          "ForwardLeft",
                          "Left",
                          "Right",
                          "BackwardLeft",
                          "BackwardRight",
                          "Backward",
                          "Movement in All Directions",
                          "Sprint",
                          "Crouch",
                          "Jump",
                          "OnFloor",
                          "OnFloorForward",
                          "TPS",
                          "FPS",
                          "TDS",
                          "HasWeaponTaken",
                          "CanWalkWithWeapon",
                          "Aim",
                          "Attack",
                          "Pause",
                          "Horizontal",
                          "Vertical",
                          "Angle",
                          "CameraAngle",
                          "Speed Devider",
                          "FallingHeight",
                          "RightFoot",
                          "LeftFoot"})
        EXPECT_TRUE(m->HasParameter(p)) << p;
    for (const char* s : {"Main Idle",
                          "Walk",
                          "Walk_Forward",
                          "Walk_Forward_Start",
                          "Walk_Start_90_L",
                          "Walk_Start_90_R",
                          "Run_Forward",
                          "Run_Start",
                          "Run_Start_90_L",
                          "Run_Start_90_R",
                          "Falling Loop",
                          "Grenade_Throw",
                          "Melee",
                          "Crouch Melee",
                          "Crouch_Idle",
                          "Crouch->Idle",
                          "Crouch_Walk_Forward",
                          "Crouch_Start_180_L",
                          "Crouch_Start_90_L",
                          "Crouch_Start_90_R",
                          "Crouch_Start_180_R",
                          "Crouch_Start_Forward",
                          "Crouch_Stop_L",
                          "Crouch_Stop_R",
                          "Crouch_Aim_Idle",
                          "Crouch_Aim_Turn_90_L",
                          "Crouch_Aim_Turn_90_R",
                          "Jumple_Idle",
                          "Jump_Movemement_L",
                          "Jump_Land_Hard",
                          "Jump_Land_Walk Loop",
                          "Start Falling"})
        EXPECT_TRUE(m->HasState(0, s)) << s;
    // Fatal on failure, since the checks below index layers 1 to 3.
    ASSERT_EQ(m->LayerCount(), 4);
    for (int l : {1, 2})
        for (const char* s : {"Idle", "Walk", "Run", "Attack", "Take Weapon"}) EXPECT_TRUE(m->HasState(l, s)) << s;
    EXPECT_TRUE(m->HasState(3, "Idle"));
    // The upper-body layers leave the legs and the root motion to the base layer.
    for (int l = 1; l < 4; ++l) {
        const BoneMask mask = m->Graph()->Layers()[static_cast<std::size_t>(l)].mask;
        // A zero result means the bit is absent from the mask, so the layer cannot touch that part
        // of the body.
        EXPECT_EQ(mask & kMaskRoot, 0u) << l;
        EXPECT_EQ(mask & MaskBit(static_cast<int>(HumanBone::LeftUpperLeg)), 0u) << l;
        EXPECT_NE(mask & MaskBit(static_cast<int>(HumanBone::RightUpperArm)), 0u) << l;
    }
    // Every bone of the template answers to the humanoid map through its rig prefix.
    for (HumanBone b : {HumanBone::Hips, HumanBone::Spine, HumanBone::Chest, HumanBone::Neck, HumanBone::Head,
                        HumanBone::LeftUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand,
                        HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::RightFoot, HumanBone::LeftToes})
        EXPECT_NE(m->GetBone(b), nullptr) << HumanBoneName(b);
}

// One row of the table: the bools to switch on, the stick input, and the world velocity and
// base-layer state expected once settled. Diagonal rows split the speed over both axes: 4 m/s
// forward left gives about -2.83 in x and 2.83 in z.
struct Gait {
    const char* name;
    std::vector<const char*> bools;
    Vec2 input;  // Horizontal, Vertical
    Vec3 velocity;
    const char* state;
};

TEST_F(PlayerGraph, RootMotionMovesAtTheCharactersSpeeds) {
    // The defaults of the character's speed records: walk 4/3/3, run 8/6/6, crouch forward 2 (m/s).
    const Gait gaits[] = {
        {"walk", {"Move"}, {0, 1}, {0, 0, 4}, "Walk_Forward"},
        {"sprint", {"Move", "Sprint"}, {0, 1}, {0, 0, 8}, "Run_Forward"},
        {"crouch walk", {"Move", "Crouch"}, {0, 1}, {0, 0, 2}, "Crouch_Walk_Forward"},
        {"walk right", {"Move", "Movement in All Directions"}, {1, 0}, {3, 0, 0}, "Walk"},
        {"walk back", {"Move", "Movement in All Directions"}, {0, -1}, {0, 0, -3}, "Walk"},
        {"walk forward left", {"Move", "Movement in All Directions"}, {-1, 1}, {-4 * 0.7071f, 0, 4 * 0.7071f}, "Walk"},
        {"run back right",
         {"Move", "Movement in All Directions", "Sprint"},
         {1, -1},
         {6 * 0.7071f, 0, -6 * 0.7071f},
         "Run_All_Directions"},
        {"run left", {"Move", "Movement in All Directions", "Sprint"}, {-1, 0}, {-6, 0, 0}, "Run_All_Directions"},
        {"idle", {}, {0, 0}, {0, 0, 0}, "Main Idle"},
    };
    // The rows share one machine, so each begins with a second without locomotion bools to leave
    // the previous gait. Position is not reset and need not be, as only the difference is
    // measured.
    for (const Gait& g : gaits) {
        Set({});
        Step(1.0f);
        Set(g.bools);
        m->SetFloat("Horizontal", g.input.x);
        m->SetFloat("Vertical", g.input.y);
        // Has to run before the state check: its stepping is what carries the machine into the
        // expected state.
        const Vec3 v = Velocity();
        EXPECT_TRUE(m->CurrentState(0).IsName(g.state)) << g.name;
        EXPECT_NEAR(v.x, g.velocity.x, 0.05f) << g.name;
        EXPECT_NEAR(v.y, 0.0f, 1e-4f) << g.name;
        EXPECT_NEAR(v.z, g.velocity.z, 0.05f) << g.name;
    }
}

TEST_F(PlayerGraph, TheSkeletonWalksCrouchesAndStepsWithItsFeet) {
    Transform* thigh = m->GetBone(HumanBone::LeftUpperLeg);
    Transform* hips = m->GetBone(HumanBone::Hips);
    ASSERT_TRUE(thigh && hips);
    const float standingHips = hips->LocalPosition().y;
    Set({"Move"});
    Step(1.0f);
    // Drops the steps heard while settling, so the count below covers the sampled frames alone.
    receiver->volumes.clear();
    // Each extreme starts at the opposite end of its range, so the first sample replaces it.
    float minPitch = 180, maxPitch = -180, minFoot = 1, maxFoot = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        float pitch = ToEuler(thigh->LocalRotation()).x;
        // Folds angles into -180 to 180. Without it, a swing from -10 to 20 degrees could be read
        // as 350 and 20, a range of 330 instead of 30.
        if (pitch > 180) pitch -= 360;
        minPitch = std::min(minPitch, pitch), maxPitch = std::max(maxPitch, pitch);
        minFoot = std::min(minFoot, m->GetFloat("LeftFoot")), maxFoot = std::max(maxFoot, m->GetFloat("LeftFoot"));
    }
    EXPECT_GT(maxPitch - minPitch, 40.0f) << "the legs swing";
    EXPECT_LT(minFoot, 0.05f);
    EXPECT_GT(maxFoot, 0.95f) << "the foot curve follows the planted foot";
    // Fatal on failure because the first element is read next.
    ASSERT_EQ(receiver->volumes.size(), 2u) << "a step per foot in a walk cycle";
    EXPECT_FLOAT_EQ(receiver->volumes[0], 0.4f);

    Set({"Crouch"});
    Step(1.0f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Crouch_Idle"));
    EXPECT_LT(hips->LocalPosition().y, standingHips - 0.3f) << "crouching lowers the hips";
    Set({});
    Step(1.0f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Main Idle"));
    EXPECT_NEAR(hips->LocalPosition().y, standingHips, 0.02f);
}

TEST_F(PlayerGraph, JumpRisesFallsAndLands) {
    Step(0.5f);
    m->SetBool("Jump", true);
    // Both flags change before the next frame, so one pass sees the jump and the lost ground
    // together.
    m->SetBool("OnFloor", false);
    Frames(2);
    // The blend may still be running after two frames, in which case the jump is the next state,
    // not the current one.
    EXPECT_TRUE(m->CurrentState(0).IsName("Jumple_Idle") || m->NextState(0).IsName("Jumple_Idle"));
    Step(0.8f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Falling Loop"));
    Step(2.0f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Falling Loop")) << "falls for as long as it is in the air";
    m->SetBool("Jump", false);
    m->SetBool("OnFloor", true);
    Step(0.3f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Jump_Land_Hard"));
    Step(1.0f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Main Idle"));

    // Walking off an edge falls without a jump.
    m->SetBool("OnFloor", false);
    // Jump is still false from the landing above, so the fall has to come from the floor flags
    // alone.
    m->SetBool("OnFloorForward", false);
    Step(0.6f);
    EXPECT_TRUE(m->CurrentState(0).IsName("Falling Loop")) << m->CurrentState(0).shortNameHash;
}

}  // namespace
