#pragma once
// A patrol route placed in the level: its waypoints in route order.

#include <vector>

#include "ai/AIHelper.h"
#include "platform/core/Component.h"

class MovementBehavior final : public platform::Component {
    PLATFORM_COMPONENT(MovementBehavior)
public:
    std::vector<AIHelper::CheckPoint> points;
    bool asjustment = false;  ///< an editing aid; not read during play

    static void Describe(auto& f) {
        f.Field("points", &MovementBehavior::points).Field("asjustment", &MovementBehavior::asjustment);
    }
};
