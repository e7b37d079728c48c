/*
 * Numbers the humanoid bones from 0 and pairs each number with a content name, so a bone can index
 * an array and also be written as text. Both lookups read one name table, in which position i must
 * hold the name of bone i. Going from bone to name is a direct index; going back is a search from
 * the front.
 */
#pragma once
// Bones of a humanoid skeleton, by the names used in content bone maps.

#include <optional>
#include <string_view>

#include "platform/core/Reflection.h"

namespace platform {

enum class HumanBone {
    Hips,
    Spine,
    Chest,
    UpperChest,
    Neck,
    Head,
    Jaw,
    LeftEye,
    RightEye,
    LeftShoulder,
    LeftUpperArm,
    LeftLowerArm,
    LeftHand,
    RightShoulder,
    RightUpperArm,
    RightLowerArm,
    RightHand,
    LeftUpperLeg,
    LeftLowerLeg,
    LeftFoot,
    LeftToes,
    RightUpperLeg,
    RightLowerLeg,
    RightFoot,
    RightToes,
    LeftThumbProximal,
    LeftThumbIntermediate,
    LeftThumbDistal,
    LeftIndexProximal,
    LeftIndexIntermediate,
    LeftIndexDistal,
    LeftMiddleProximal,
    LeftMiddleIntermediate,
    LeftMiddleDistal,
    LeftRingProximal,
    LeftRingIntermediate,
    LeftRingDistal,
    LeftLittleProximal,
    LeftLittleIntermediate,
    LeftLittleDistal,
    RightThumbProximal,
    RightThumbIntermediate,
    RightThumbDistal,
    RightIndexProximal,
    RightIndexIntermediate,
    RightIndexDistal,
    RightMiddleProximal,
    RightMiddleIntermediate,
    RightMiddleDistal,
    RightRingProximal,
    RightRingIntermediate,
    RightRingDistal,
    RightLittleProximal,
    RightLittleIntermediate,
    RightLittleDistal,
    // Must stay last without a value of its own: it then equals the number of bones above it, 55
    // here, with RightLittleDistal at 54.
    Count
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

}  // namespace platform

// Same order as the enumerators, because the lookups pair them by position alone. A bone inserted
// in the enum needs its name at the same place here.
PLATFORM_ENUM_NAMES(platform::HumanBone, "Hips", "Spine", "Chest", "UpperChest", "Neck", "Head", "Jaw", "LeftEye",
                    "RightEye", "LeftShoulder", "LeftUpperArm", "LeftLowerArm", "LeftHand", "RightShoulder",
                    "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",
                    "LeftToes", "RightUpperLeg", "RightLowerLeg", "RightFoot", "RightToes", "LeftThumbProximal",
                    "LeftThumbIntermediate", "LeftThumbDistal", "LeftIndexProximal", "LeftIndexIntermediate",
                    "LeftIndexDistal", "LeftMiddleProximal", "LeftMiddleIntermediate", "LeftMiddleDistal",
                    "LeftRingProximal", "LeftRingIntermediate", "LeftRingDistal", "LeftLittleProximal",
                    "LeftLittleIntermediate", "LeftLittleDistal", "RightThumbProximal", "RightThumbIntermediate",
                    "RightThumbDistal", "RightIndexProximal", "RightIndexIntermediate", "RightIndexDistal",
                    "RightMiddleProximal", "RightMiddleIntermediate", "RightMiddleDistal", "RightRingProximal",
                    "RightRingIntermediate", "RightRingDistal", "RightLittleProximal", "RightLittleIntermediate",
                    "RightLittleDistal")

namespace platform {

// Catches a missing or surplus name at compile time. It compares counts only, so two swapped names
// would still compile.
static_assert(std::size(EnumNames<HumanBone>::names) == static_cast<std::size_t>(HumanBone::Count));

/// The content name of a bone ("LeftHand").
inline std::string_view HumanBoneName(HumanBone bone) {
    // The unsigned cast turns a negative value into a huge index, so one comparison rejects both
    // ends. LeftHand is 12 and yields entry 12; Count is 55 and yields an empty view.
    auto i = static_cast<std::size_t>(bone);
    return i < std::size(EnumNames<HumanBone>::names) ? EnumNames<HumanBone>::names[i] : std::string_view{};
}

/// The bone of that content name, or nothing.
inline std::optional<HumanBone> HumanBoneFromName(std::string_view name) {
    // The match is exact, including case: "Head" stops at index 5, while "head" runs through the
    // whole table and gives nothing.
    for (std::size_t i = 0; i < std::size(EnumNames<HumanBone>::names); ++i)
        if (EnumNames<HumanBone>::names[i] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

}  // namespace platform
