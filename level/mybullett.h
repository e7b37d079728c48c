#pragma once
// Releases one bullet: a copy of the template at this object's pose, on the first frame.

#include "platform/core/World.h"

class mybullett final : public platform::Component {
    PLATFORM_COMPONENT(mybullett)
public:
    platform::Handle<platform::SceneObject> myb;  ///< the bullet template
    static void Describe(auto& f) { f.Field("myb", &mybullett::myb); }
    void OnStart() override;
};
