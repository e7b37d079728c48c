#pragma once
// The benchmarks' maze built into a world: a floor whose top is at height 0 and the maze's walls as box
// colliders, the maze's cells scaled to cellSize (the walls' height by heightScale).

#include <vector>

#include "bench/MazeWalls.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"

namespace bench {

struct MazeScene {
    platform::SceneObject* floor = nullptr;
    std::vector<platform::SceneObject*> walls;
};

inline MazeScene AddMaze(platform::World& w, int cells, float cellSize, float floorThickness,
                         float heightScale = 1.0f) {
    using platform::Vec3;
    MazeScene maze;
    const float size = static_cast<float>(cells) * cellSize;
    maze.floor = w.CreateObject("Floor");
    maze.floor->GetTransform().SetPosition({size * 0.5f, -0.5f * floorThickness, size * 0.5f});
    maze.floor->AddComponent<platform::BoxCollider>()->size = Vec3(size, floorThickness, size);
    const Vec3 scale(cellSize, heightScale, cellSize);
    for (const Box& b : MazeWalls(cells)) {
        platform::SceneObject* wall = w.CreateObject("Wall");
        wall->GetTransform().SetPosition(b.center * scale);
        wall->AddComponent<platform::BoxCollider>()->size = b.half * 2.0f * scale;
        maze.walls.push_back(wall);
    }
    return maze;
}

}  // namespace bench
