/*
 * Signs the obstacle up with the world's navigation service on enable; disable and destroy share
 * one path, skipped while nav_ is null.
 */
#include "platform/navigation/NavObstacle.h"

#include "platform/core/World.h"
#include "platform/navigation/Navigation.h"

namespace platform {

void NavObstacle::OnEnable() { GetWorld().GetSystem<Navigation>().Register(*this); }

void NavObstacle::OnDisable() {
    if (nav_ != nullptr) nav_->Unregister(*this);
}

void NavObstacle::OnDestroy() { OnDisable(); }

}  // namespace platform
