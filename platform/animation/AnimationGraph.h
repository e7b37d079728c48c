#pragma once
// An animation graph: parameters, layers, states with their motions, and the transitions between them.
//
// Graphs are shared, immutable assets loaded from "<name>.json" in the content folder, read through the
// content's field reader (faults are logged with the file and place, and the faulty piece is left out):
//
//   { "parameters": [ { "name": "Speed", "type": "float", "default": 0 },
//                     { "name": "Jump", "type": "trigger" } ],
//     "clips": { "Idle": { "length": 2, "loop": true }, ... },          // clips defined in the file
//     "layers": [ { "name": "Base", "weight": 1, "blending": "override", "ik": true,
//                   "defaultState": "Idle", "mask": ["Root", "Hips", "LeftUpperLeg", ...],
//                   "states": [ { "name": "Idle", "clip": "Idle" },
//                               { "name": "Walk", "blend": { "type": "1d", "parameter": "Speed",
//                                   "children": [ { "clip": "Walk", "threshold": 1.5 },
//                                                 { "clip": "Run", "threshold": 4 } ] } },
//                               { "name": "Jump", "group": "Airborne", "clip": "anim/Jump" } ],
//                   "transitions": [ { "from": "Idle", "to": "Walk", "duration": 0.2,
//                                      "conditions": [ { "parameter": "Speed", "mode": "greater",
//                                                        "value": 0.1 } ] },
//                                    { "from": "Jump", "to": "Idle", "exitTime": 0.9, "duration": 0.1 },
//                                    { "from": "any", "to": "Jump",
//                                      "conditions": [ { "parameter": "Jump", "mode": "trigger" } ] } ] } ] }
//
// A clip name that the file does not define is loaded as its own clip asset. Every distinct clip a graph
// uses is a clip slot (in order of first use), which override graphs can replace by the slot's name.
// Transition durations are fractions of the source state's length unless "fixed": true makes them
// seconds; "exitTime" (normalised) makes the transition wait for that point of the source state.
// A layer's "mask" lists the humanoid bones it animates, and "Root" when its clips' root motion counts; a
// layer without one animates everything. Layers are applied in order: an override layer replaces the pose
// of the bones its clips animate (blended by its weight), an additive one adds its rotations and offsets.
// A state in a "group" has the full path "<layer>.<group>.<name>"; its short name is the name alone.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Assets.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

/// 32-bit FNV-1a of a name: the id of parameters and states.
constexpr int HashName(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

enum class ParameterType { Float, Int, Bool, Trigger };

struct ParameterDesc {
    std::string name;
    int id = 0;
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = -1;  ///< index into the graph's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0.0f;
};

enum class MotionKind { None, Clip, Blend1D, Blend2D };

struct BlendChild {
    int slot = -1;           ///< clip slot, -1 for a missing clip
    float threshold = 0.0f;  ///< 1D position
    Vec2 position{0.0f};     ///< 2D position
    float speed = 1.0f;
};

struct Motion {
    MotionKind kind = MotionKind::None;
    int slot = -1;        ///< for a single clip
    int parameterX = -1;  ///< float parameters driving a blend tree
    int parameterY = -1;
    std::vector<BlendChild> children;  ///< 1D: ascending thresholds
};

struct StateDesc {
    std::string name;      ///< short name
    std::string fullPath;  ///< "<layer>.<group>.<name>" or "<layer>.<name>"
    int shortHash = 0;
    int fullHash = 0;
    Motion motion;
    float speed = 1.0f;
    int speedParameter = -1;       ///< float parameter multiplying the speed, or -1
    int loop = -1;                 ///< -1: as the clip, 0: no, 1: yes
    std::vector<int> transitions;  ///< indices into the layer's transitions, in file order
};

struct TransitionDesc {
    int from = -1;  ///< state index, -1 for any state
    int to = -1;
    std::vector<TransitionCondition> conditions;
    float duration = 0.0f;
    bool fixedDuration = false;
    bool hasExitTime = false;
    float exitTime = 0.0f;
    float offset = 0.0f;  ///< normalised start time in the destination
    bool canTransitionToSelf = false;
};

enum class LayerBlending { Override, Additive };

/// A layer's avatar mask: one bit per humanoid bone, and kMaskRoot for root motion.
using BoneMask = std::uint64_t;
inline constexpr BoneMask kMaskRoot = BoneMask{1} << 63;
inline constexpr BoneMask kMaskAll = ~BoneMask{0};
constexpr BoneMask MaskBit(int bone) { return BoneMask{1} << bone; }
static_assert(kHumanBoneCount < 63, "every humanoid bone has a mask bit below the root's");

struct LayerDesc {
    std::string name;
    /// The bones (and root motion) this layer animates; without a mask in the file, all of them.
    BoneMask mask = kMaskAll;
    float weight = 1.0f;
    LayerBlending blending = LayerBlending::Override;
    bool ikPass = false;
    int defaultState = 0;
    std::vector<StateDesc> states;
    std::vector<TransitionDesc> transitions;
    std::vector<int> anyStateTransitions;
};

class AnimationGraph {
public:
    /// Loads "<name>.json"; null (with a log line naming the file) when missing or not a graph. Faults inside
    /// a readable graph are logged and the broken piece is left out.
    static std::shared_ptr<const AnimationGraph> LoadAsset(Assets& assets, std::string_view name);
    /// Builds a graph from its JSON description. assets resolves clips not defined in the file (may be null).
    static std::shared_ptr<AnimationGraph> FromJson(std::string name, const Json& j, ReadContext& ctx, Assets* assets);

    const std::string& Name() const { return name_; }
    const std::vector<ParameterDesc>& Parameters() const { return parameters_; }
    const std::vector<LayerDesc>& Layers() const { return layers_; }
    /// Clip slots in order of first use; an entry is null when its clip could not be loaded.
    const std::vector<std::shared_ptr<const AnimationClip>>& SlotClips() const { return slotClips_; }
    const std::vector<std::string>& SlotNames() const { return slotNames_; }

    /// Index of the parameter with that id, or -1. No allocation.
    int FindParameter(int id) const;
    /// Index of the state with that short-name or full-path hash in a layer, or -1.
    int FindState(int layer, int hash) const;
    /// Index of the slot whose name (or last path component) is name, or -1.
    int FindSlot(std::string_view name) const;

    // ---- Building (the file reader) ----
    void AddParameter(ParameterDesc parameter);
    void AddLayer(LayerDesc layer);

private:
    std::string name_;
    std::vector<ParameterDesc> parameters_;
    std::vector<std::pair<int, int>> parameterIndex_;  // (id, index), sorted by id
    std::vector<LayerDesc> layers_;
    std::vector<std::shared_ptr<const AnimationClip>> slotClips_;
    std::vector<std::string> slotNames_;
};

}  // namespace platform
