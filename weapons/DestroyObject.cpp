/*
 * Runs a countdown that fades an object's line and trail and then removes it. OnStart saves the
 * original colours, OnUpdate advances the time, fades and checks for the end, and done_ halts this
 * until OnEnable rewinds a reused copy.
 */
#include "weapons/DestroyObject.h"

#include "platform/core/SceneObject.h"
#include "platform/core/World.h"
#include "platform/effects/LineStrip.h"
#include "platform/effects/TrailStrip.h"

using namespace platform;

void DestroyObject::SaveColors() {
    if (const LineStrip* line = Owner().GetComponent<LineStrip>()) {
        lineColors_[0] = line->startColor;
        lineColors_[1] = line->endColor;
    }
    if (const TrailStrip* trail = Owner().GetComponent<TrailStrip>()) {
        trailColors_[0] = trail->startColor;
        trailColors_[1] = trail->endColor;
    }
}

void DestroyObject::OnStart() {
    started_ = true;
    SaveColors();
}

void DestroyObject::OnEnable() {
    // An enable that comes before OnStart has no saved colours yet; restoring then would overwrite
    // the real ones with defaults.
    if (!started_) return;
    currentTime = 0.0f;
    done_ = false;
    if (LineStrip* line = Owner().GetComponent<LineStrip>()) {
        line->startColor = lineColors_[0];
        line->endColor = lineColors_[1];
    }
    if (TrailStrip* trail = Owner().GetComponent<TrailStrip>()) {
        trail->startColor = trailColors_[0];
        trail->endColor = trailColors_[1];
    }
}

void DestroyObject::OnUpdate() {
    if (done_) return;
    currentTime += GetWorld().DeltaTime();
    if (LineStrip* line = Owner().GetComponent<LineStrip>()) DecreaseColor(line->startColor, line->endColor);
    if (TrailStrip* trail = Owner().GetComponent<TrailStrip>()) DecreaseColor(trail->startColor, trail->endColor);
    CheckIfAlive();
}

bool DestroyObject::CheckIfAlive() {
    if (done_ || currentTime < destroyTime) return done_;
    done_ = true;
    // Minimap blips are not made for these objects, so no blip picture goes with them.
    if (pooled_)
        Owner().SetActive(false);
    else
        GetWorld().Destroy(&Owner());
    return true;
}

void DestroyObject::DecreaseColor(Color& startColor, Color& endColor) const {
    const float t = destroyTime > 0.0f ? currentTime / destroyTime : 1.0f;
    startColor.a += (0.0f - startColor.a) * t;
    endColor.a += (0.0f - endColor.a) * t;
}
