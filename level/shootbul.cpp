#include "level/shootbul.h"

using namespace platform;

void shootbul::OnStart() { GetWorld().Destroy(&Owner(), kLifetime); }

void shootbul::OnUpdate() {
    Transform& t = GetTransform();
    t.SetPosition(t.Position() + t.Forward() * (kSpeed * GetWorld().DeltaTime()));
}
