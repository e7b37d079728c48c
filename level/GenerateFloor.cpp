/*
 * Extends a floor by copying its first tile as the followed character crosses thresholds, and
 * scatters walls over the copies. OnStart takes the tile's position and scale as the basis for the
 * growth. OnUpdate finds the character, carries out a navigation rebuild requested earlier,
 * handles a fall and then compares the position with four thresholds. A crossed threshold moves
 * on, a row goes through AddTile and GenerateObstacles, and buildNavMesh requests the rebuild for
 * a later update.
 */
#include "level/GenerateFloor.h"

#include <cmath>
#include <string>

#include "ai/AIArea.h"
#include "character/Controller.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "ui/UIManager.h"

using namespace platform;

void GenerateFloor::OnStart() {
    started_ = true;
    if (const SceneObject* tile = floor.Get()) {
        const Transform& t = tile->GetTransform();
        originalFloorPosition = t.Position();
        // The four thresholds begin at the tile's centre, not at its edges, so growth starts while
        // the character is still on the first tile.
        overpassZ = overpassNegativeZ = originalFloorPosition.z;
        overpassX = overpassNegativeX = originalFloorPosition.x;
        floorScale = t.LossyScale();
        // Thresholds that advance by the tile's size less the overlap must advance, or a row would be
        // added every frame.
        canGrow_ = floorScale.x > kOverlap && floorScale.z > kOverlap;
        if (!canGrow_)
            Log::Warning("GenerateFloor", "<color=yellow>The floor tile is too small</color> [" + tile->Name() +
                                              "]: its x and z scale must exceed 5 m. The floor will not grow.");
    }
    // The templates stay in the scene as inactive objects; GenerateObstacles switches on the
    // copies it makes of them.
    for (const auto& w : walls)
        if (SceneObject* o = w.Get()) o->SetActive(false);
    surface = Handle<AIArea>(Owner().GetComponent<AIArea>());
}

void GenerateFloor::OnUpdate() {
    const SceneObject* tile = floor.Get();
    if (tile == nullptr) return;
    AIArea* area = surface.Get();
    // The search runs while the handle is empty and takes the first record that has a player.
    if (player.Empty()) {
        // Without the AI zone there is nobody to follow: the floor idles.
        if (area == nullptr) return;
        for (const auto& record : area->allPlayersInScene)
            if (record != nullptr && !record->player.Empty()) {
                player = record->player;
                break;
            }
    }
    const SceneObject* character = player.Get();
    if (character == nullptr) return;

    // This runs before the growth below, so rows added in one frame share a single rebuild in the
    // next. Without an AI zone the request stays set.
    if (buildNavMesh && area != nullptr) {
        area->BuildNow();
        buildNavMesh = false;
        // The minimap's picture of the level shows the new tiles and walls.
        if (UIManager* ui = GetWorld().FindFirst<UIManager>()) ui->RefreshMapPicture();
    }
    const Vec3 p = character->GetTransform().Position();
    const float floorY = tile->GetTransform().Position().y;
    if (p.y < floorY - kFallLimit) {
        // Off the edge: the character dies as from any lethal hit, so the game is over rather than the fall
        // going on for ever. A dead character takes no more damage, so this runs once.
        if (Controller* controller = character->GetComponent<Controller>(); controller && controller->health > 0.0f)
            controller->Damage(controller->health, "fall", std::nullopt);
        return;
    }
    // A falling character adds no rows. With the floor at height 0, growth stops below 0 and death
    // comes below -30.
    if (!canGrow_ || p.y < floorY) return;

    // Ahead
    if (p.z > overpassZ && p.x < overpassX) {
        // The threshold moves first and then serves as the row's position. From an origin of 0
        // with a scale of 50, z = 1 moves it to 45 and places the row there; the next row needs z
        // above 45.
        overpassZ += floorScale.z - kOverlap;
        AddRowAlongX(overpassZ);
        // Counted after the row is placed; AddRowAlongZ reads the count to decide how many tiles
        // to add on this side.
        zFloorPartsCount += 1.0f;
        buildNavMesh = true;
    }
    // To the right
    if (p.x > overpassX && p.z < overpassZ) {
        overpassX += floorScale.x - kOverlap;
        AddRowAlongZ(overpassX);
        xFloorPartsCount += 1.0f;
        buildNavMesh = true;
    }
    // Behind
    if (p.z < overpassNegativeZ) {
        overpassNegativeZ -= floorScale.z - kOverlap;
        AddRowAlongX(overpassNegativeZ);
        negativeZFloorPartsCount += 1.0f;
        buildNavMesh = true;
    }
    // To the left
    if (p.x < overpassNegativeX) {
        overpassNegativeX -= floorScale.x - kOverlap;
        AddRowAlongZ(overpassNegativeX);
        negativeXFloorPartsCount += 1.0f;
        buildNavMesh = true;
    }
}

void GenerateFloor::AddRowAlongX(float z) {
    const Vec3 o = originalFloorPosition;
    AddTile({o.x, o.y, z});
    // With an origin of 0, a scale of 50, two rows to the right and one to the left, the tiles
    // stand at x = 0, 50, 100 and -50.
    for (int e = 1; e <= static_cast<int>(xFloorPartsCount); ++e) AddTile({o.x + e * floorScale.x, o.y, z});
    for (int e = 1; e <= static_cast<int>(negativeXFloorPartsCount); ++e) AddTile({o.x - e * floorScale.x, o.y, z});
}

void GenerateFloor::AddRowAlongZ(float x) {
    const Vec3 o = originalFloorPosition;
    AddTile({x, o.y, o.z});
    for (int e = 1; e <= static_cast<int>(zFloorPartsCount); ++e) AddTile({x, o.y, o.z + e * floorScale.z});
    for (int e = 1; e <= static_cast<int>(negativeZFloorPartsCount); ++e) AddTile({x, o.y, o.z - e * floorScale.z});
}

// Copies the first tile, unrotated and under the same parent. A failed copy is neither counted nor
// given walls.
void GenerateFloor::AddTile(const Vec3& position) {
    const SceneObject* tile = floor.Get();
    if (tile == nullptr) return;
    Transform* parent = tile->GetTransform().Parent();
    SceneObject* copy = GetWorld().Instantiate(*tile, position, kQuatIdentity, parent);
    if (copy == nullptr) return;
    ++tiles_;
    GenerateObstacles(*copy);
}

void GenerateFloor::GenerateObstacles(SceneObject& targetFloor) {
    std::vector<SceneObject*> templates;
    for (const auto& w : walls)
        if (SceneObject* o = w.Get()) templates.push_back(o);
    // Checked before the spacing, so a floor without walls logs no warning about wallsDistance.
    if (templates.empty()) return;
    if (wallsDistance <= 0) {
        if (!warnedSpacing_) {
            warnedSpacing_ = true;
            Log::Warning("GenerateFloor", "<color=yellow>wallsDistance is " + std::to_string(wallsDistance) +
                                              "</color>: it must be above 0. No walls are placed.");
        }
        return;
    }
    const Transform& t = targetFloor.GetTransform();
    const Vec3 centre = t.Position();
    const Vec3 scale = t.LossyScale();
    const float step = static_cast<float>(wallsDistance);
    // A scale of 50 with a spacing of 5 gives 10 intervals, hence 11 points per side and 121 in
    // all, as both edges count. The small addition keeps a quotient such as 9.99999 from being
    // rounded down to 9.
    const int nx = static_cast<int>(std::floor(std::fabs(scale.x) / step + 1e-4f));
    const int nz = static_cast<int>(std::floor(std::fabs(scale.z) / step + 1e-4f));
    const float x0 = centre.x - std::fabs(scale.x) * 0.5f, z0 = centre.z - std::fabs(scale.z) * 0.5f;
    Random& random = GetWorld().Rand();
    for (int i = 0; i <= nx; ++i)
        for (int k = 0; k <= nz; ++k) {
            // The frequency is the chance of leaving a point empty: at 50 about half of the 121
            // points get a wall.
            if (random.Value() <= wallsFrequency / 100.0f) continue;
            const SceneObject* wall =
                templates[static_cast<std::size_t>(random.Range(0, static_cast<int>(templates.size())))];
            // Raises the wall by half its height so that it stands on the tile's height: a wall 3
            // high on a tile at 0 is centred at 1.5.
            const float height = std::fabs(wall->GetTransform().LossyScale().y);
            const Vec3 at{x0 + i * step, centre.y + height * 0.5f, z0 + k * step};
            SceneObject* copy = GetWorld().Instantiate(*wall, at, kQuatIdentity);
            if (copy == nullptr) continue;
            // Under the tile, keeping the wall's own size however the tile is scaled.
            copy->GetTransform().SetParent(&targetFloor.GetTransform(), true);
            copy->SetActive(true);
        }
}
