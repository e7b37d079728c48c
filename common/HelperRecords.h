#pragma once
// Records that several folders share: the minimap settings the game manager hands to the UI, one line of
// an AI zone's spawn list, and one player-character entry of the game manager.

#include <memory>

#include "platform/core/Handle.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"
#include "platform/display/Texture.h"
#include "platform/ui/UIGraphic.h"

class MovementBehavior;
class SpawnZone;

namespace Helper {

/// Minimap settings carried by the game manager and handed to the UI.
struct MinimapParameters {
    std::shared_ptr<const platform::Texture> mapTexture;  ///< the level seen from above
    /// A flat map picture placed over the level; its centre, corners and top edge tie the map to the world.
    /// Hidden at start.
    platform::Handle<platform::UIRawImage> mapExample;
    float mapScale = 1.0f;
    float blipsScale = 1.0f;
    float blipsVisibleDistance = 70.0f;  ///< beyond this blips shrink (when pinned and scaled). [Units: m]
    bool rotateMinimap = true;           ///< the map turns with the camera
    bool blipsAreAlwaysVisible = false;  ///< blips outside the frame are pinned to its edge
    bool rotateBlips = true;
    bool adjustMapScale = false;  ///< an editing aid; not read during play
    bool useMinimap = false;
    bool scaleBlipsByDistance = false;

    static void Describe(auto& f) {
        f.Field("mapTexture", &MinimapParameters::mapTexture)
            .Field("mapExample", &MinimapParameters::mapExample)
            .Field("mapScale", &MinimapParameters::mapScale)
            .AtLeast(0)
            .Field("blipsScale", &MinimapParameters::blipsScale)
            .AtLeast(0)
            .Field("blipsVisibleDistance", &MinimapParameters::blipsVisibleDistance)
            .AtLeast(0)
            .Field("rotateMinimap", &MinimapParameters::rotateMinimap)
            .Field("blipsAreAlwaysVisible", &MinimapParameters::blipsAreAlwaysVisible)
            .Field("rotateBlips", &MinimapParameters::rotateBlips)
            .Field("adjustMapScale", &MinimapParameters::adjustMapScale)
            .Field("useMinimap", &MinimapParameters::useMinimap)
            .Field("scaleBlipsByDistance", &MinimapParameters::scaleBlipsByDistance);
    }
};

/// One line of an AI zone's spawn list. Its field description needs SpawnZone and MovementBehavior to be
/// complete where it is used (the zone's own file).
struct EnemyToSpawn {
    platform::Handle<platform::SceneObject> aiPrefab;  ///< template of a soldier object
    int count = 0;                                     ///< how many to spawn. [Limit: 0 to 1000]
    float spawnTimeout = 0.0f;                         ///< seconds between spawns
    float currentTime = 0.0f;                          ///< running timer, seconds
    int currentSpawnMethodIndex = 0;
    int spawnedEnemiesCount = 0;
    platform::Handle<::SpawnZone> spawnZone;
    platform::Handle<::MovementBehavior> movementBehavior;  ///< the waypoint route
    bool spawnConstantly = false;                           ///< respawn after deaths

    static void Describe(auto& f) {
        f.Field("aiPrefab", &EnemyToSpawn::aiPrefab)
            .Field("count", &EnemyToSpawn::count)
            .Range(0, 1000)
            .Field("spawnTimeout", &EnemyToSpawn::spawnTimeout)
            .AtLeast(0)
            .Field("currentTime", &EnemyToSpawn::currentTime)
            .AtLeast(0)
            .Field("currentSpawnMethodIndex", &EnemyToSpawn::currentSpawnMethodIndex)
            .Field("spawnedEnemiesCount", &EnemyToSpawn::spawnedEnemiesCount)
            .AtLeast(0)
            .Field("spawnZone", &EnemyToSpawn::spawnZone)
            .Field("movementBehavior", &EnemyToSpawn::movementBehavior)
            .Field("spawnConstantly", &EnemyToSpawn::spawnConstantly);
    }
};

/// One player-character entry of the game manager. Its field description needs SpawnZone to be complete
/// where it is used.
struct CharacterInGameManager {
    platform::Handle<platform::SceneObject> characterPrefab;  ///< template of the character
    platform::Handle<::SpawnZone> spawnZone;

    static void Describe(auto& f) {
        f.Field("characterPrefab", &CharacterInGameManager::characterPrefab)
            .Field("spawnZone", &CharacterInGameManager::spawnZone);
    }
};

}  // namespace Helper
