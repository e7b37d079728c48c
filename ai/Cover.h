#pragma once
// An obstacle soldiers can hide behind: the places behind it where one soldier each can stand. At creation
// the cover and its direct children are tagged "Cover" and their instance ids listed, so that a ray meeting
// any of them is known to meet this cover.

#include <vector>

#include "ai/AIHelper.h"
#include "platform/core/Component.h"

class Cover final : public platform::Component {
    PLATFORM_COMPONENT(Cover)
public:
    std::vector<AIHelper::CoverPoint> points;
    int countOfEnemiesBehindThisCover = 0;  ///< run-time: points with an occupant
    std::vector<int> instanceIDs;           ///< run-time: the cover object and its direct children

    static void Describe(auto& f) { f.Field("points", &Cover::points); }

    void OnCreate() override;
    /// The object belongs to this cover (its instance id is listed).
    bool Owns(int instanceId) const;
};
