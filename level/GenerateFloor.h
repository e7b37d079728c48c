#pragma once
// A floor that grows under the player character. The floor tile is both the template of new tiles and the
// origin of the grid. When the character crosses a threshold ahead (+z), to the right (+x), behind (-z) or
// to the left (-x), a row of tiles is added there (each new tile scattered with walls) and the thresholds
// move on by the tile's size less 5 m; the AI zone on this object rebuilds its navigation mesh in the next
// frame. A character that falls kFallLimit below the floor dies.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Math.h"

class AIArea;

class GenerateFloor final : public platform::Component {
    PLATFORM_COMPONENT(GenerateFloor)
public:
    platform::Handle<platform::SceneObject> player;              ///< the player character; found at run time
    platform::Handle<platform::SceneObject> floor;               ///< the tile that serves as template and origin
    std::vector<platform::Handle<platform::SceneObject>> walls;  ///< wall templates, kept inactive
    int wallsDistance = 5;         ///< spacing of the wall grid on a tile. [Units: m] [Limit: > 0 places walls]
    float wallsFrequency = 50.0f;  ///< 0 puts a wall almost everywhere, 100 nowhere. [Limit: 0 to 100]

    // ---- Runtime ----
    float overpassZ = 0.0f, overpassX = 0.0f, overpassNegativeZ = 0.0f, overpassNegativeX = 0.0f;
    float xFloorPartsCount = 0.0f, zFloorPartsCount = 0.0f;
    float negativeXFloorPartsCount = 0.0f, negativeZFloorPartsCount = 0.0f;
    platform::Vec3 floorScale{0.0f};             ///< the tile's world scale
    platform::Vec3 originalFloorPosition{0.0f};  ///< the template tile's position
    platform::Handle<::AIArea> surface;          ///< the navigation surface on this object
    bool buildNavMesh = false;                   ///< the mesh is rebuilt in the next frame

    /// Tile scale below which the thresholds would not move on (they advance by the scale less this).
    static constexpr float kOverlap = 5.0f;
    /// How far below the floor's height a character may fall before it dies. [Units: m]
    static constexpr float kFallLimit = 30.0f;

    static void Describe(auto& f) {
        f.Field("floor", &GenerateFloor::floor)
            .Field("walls", &GenerateFloor::walls)
            .Field("wallsDistance", &GenerateFloor::wallsDistance)
            .Field("wallsFrequency", &GenerateFloor::wallsFrequency)
            .Range(0, 100);
    }

    /// Thresholds and scale from the floor tile, wall templates hidden, the AI zone on this object.
    void OnStart() override;
    /// The character from the AI zone's records; the rebuild asked for last frame; the death of a character
    /// fallen kFallLimit below the floor; the growth.
    void OnUpdate() override;
    /// Scatters walls over a tile on the grid of wallsDistance; nothing without wall templates or with a
    /// spacing of 0 or less (logged).
    void GenerateObstacles(platform::SceneObject& targetFloor);

    /// Tiles added so far.
    int TileCount() const { return tiles_; }

private:
    void AddTile(const platform::Vec3& position);
    /// A tile at z and one in each of the rows grown to the right and to the left.
    void AddRowAlongX(float z);
    /// A tile at x and one in each of the rows grown ahead and behind.
    void AddRowAlongZ(float x);
    bool started_ = false;
    bool canGrow_ = false;
    bool warnedSpacing_ = false;
    int tiles_ = 0;
};
