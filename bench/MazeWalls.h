#pragma once
// The benchmarks' maze: a seeded depth-first maze of 1 m cells with one wall in eight opened (so there are
// loops), thin walls on the cell edges and an outer wall. Boxes are given by centre and half size.

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "platform/math/Math.h"

namespace bench {

struct Box {
    platform::Vec3 center, half;
};

inline std::vector<Box> MazeWalls(int cells, unsigned seed = 7) {
    using platform::Vec3;
    std::mt19937 rng(seed);
    // east[x][z]: wall between (x, z) and (x + 1, z); north[x][z]: between (x, z) and (x, z + 1)
    std::vector<std::vector<bool>> east(cells, std::vector<bool>(cells, true));
    std::vector<std::vector<bool>> north(cells, std::vector<bool>(cells, true));
    std::vector<std::vector<bool>> seen(cells, std::vector<bool>(cells, false));
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0][0] = true;
    while (!stack.empty()) {
        auto [x, z] = stack.back();
        std::pair<int, int> options[4];
        int n = 0;
        const int dx[4] = {1, -1, 0, 0}, dz[4] = {0, 0, 1, -1};
        for (int d = 0; d < 4; ++d) {
            const int nx = x + dx[d], nz = z + dz[d];
            if (nx >= 0 && nz >= 0 && nx < cells && nz < cells && !seen[nx][nz]) options[n++] = {nx, nz};
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        auto [nx, nz] = options[rng() % static_cast<unsigned>(n)];
        if (nx != x)
            east[std::min(x, nx)][z] = false;
        else
            north[x][std::min(z, nz)] = false;
        seen[nx][nz] = true;
        stack.emplace_back(nx, nz);
    }
    for (int x = 0; x < cells; ++x)
        for (int z = 0; z < cells; ++z) {
            if (rng() % 8 == 0) east[x][z] = false;
            if (rng() % 8 == 0) north[x][z] = false;
        }
    std::vector<Box> walls;
    const float t = 0.05f, h = 1.0f;
    const float c = static_cast<float>(cells);
    for (int x = 0; x < cells; ++x)
        for (int z = 0; z < cells; ++z) {
            if (east[x][z] && x + 1 < cells) walls.push_back({Vec3(x + 1.0f, h, z + 0.5f), Vec3(t, h, 0.5f + t)});
            if (north[x][z] && z + 1 < cells) walls.push_back({Vec3(x + 0.5f, h, z + 1.0f), Vec3(0.5f + t, h, t)});
        }
    walls.push_back({Vec3(-t, h, c * 0.5f), Vec3(t, h, c * 0.5f)});
    walls.push_back({Vec3(c + t, h, c * 0.5f), Vec3(t, h, c * 0.5f)});
    walls.push_back({Vec3(c * 0.5f, h, -t), Vec3(c * 0.5f, h, t)});
    walls.push_back({Vec3(c * 0.5f, h, c + t), Vec3(c * 0.5f, h, t)});
    return walls;
}

}  // namespace bench
