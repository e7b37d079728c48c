#pragma once
// A designer-placed off-mesh link between two points (a jump down, a ladder, a gap): agents path across it.

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/math/Math.h"

namespace platform {

class Navigation;

class NavLink : public Component {
    PLATFORM_COMPONENT(NavLink)
public:
    Vec3 start{0.0f, 0.0f, -1.0f};  ///< local start point. [Units: m]
    Vec3 end{0.0f, 0.0f, 1.0f};     ///< local end point. [Units: m]
    bool bidirectional = true;      ///< agents may cross from end to start too
    float width = 0.0f;             ///< how far off each point an agent may join the link. [Limit: >= 0] [Units: m]
    int area = 2;                   ///< area number of the link. [Limit: 0..31]
    int agentTypeId = 0;            ///< surfaces of this agent type connect the link. [Limit: >= 0]

    static void Describe(auto& f) {
        f.Field("start", &NavLink::start)
            .Field("end", &NavLink::end)
            .Field("bidirectional", &NavLink::bidirectional)
            .Field("width", &NavLink::width)
            .AtLeast(0)
            .Field("area", &NavLink::area)
            .Range(0, 31)
            .Field("agentTypeId", &NavLink::agentTypeId)
            .AtLeast(0);
    }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    Vec3 WorldStart() const;
    Vec3 WorldEnd() const;

private:
    friend class Navigation;
    Navigation* nav_ = nullptr;
};

}  // namespace platform
