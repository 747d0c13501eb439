// Regular floor grids for navmeshes: the demo data generator, the tests and the benchmark share
// this. Header only and free of OGRE, so the generator needs no engine library.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

struct st_GridMesh {
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<uint32_t> indices;  // triangle list, normals pointing up (+y)

    size_t VertexCount() const { return positions.size() / 3; }
};

// Appends a grid of cellsX x cellsZ square cells of the given size whose corner (0, 0) lies at
// (originX, originZ). Cells for which keep(ix, iz) is false are left out; heights come from
// height(x, z). Vertices are shared between the cells of one call.
inline void AppendGrid(st_GridMesh& mesh, int cellsX, int cellsZ, float cell, float originX, float originZ,
                       const std::function<bool(int, int)>& keep,
                       const std::function<float(float, float)>& height = nullptr)
{
    std::map<std::pair<int, int>, uint32_t> made;
    auto vertex = [&](int ix, int iz) {
        auto key = std::make_pair(ix, iz);
        auto found = made.find(key);
        if (found != made.end())
            return found->second;
        float x = originX + ix * cell;
        float z = originZ + iz * cell;
        uint32_t index = static_cast<uint32_t>(mesh.VertexCount());
        mesh.positions.push_back(x);
        mesh.positions.push_back(height ? height(x, z) : 0.0f);
        mesh.positions.push_back(z);
        made.emplace(key, index);
        return index;
    };
    for (int iz = 0; iz < cellsZ; ++iz) {
        for (int ix = 0; ix < cellsX; ++ix) {
            if (keep && !keep(ix, iz))
                continue;
            uint32_t a = vertex(ix, iz), b = vertex(ix + 1, iz), c = vertex(ix + 1, iz + 1), d = vertex(ix, iz + 1);
            // (x0,z0) (x0,z1) (x1,z0) and (x1,z0) (x0,z1) (x1,z1): both face +y.
            mesh.indices.insert(mesh.indices.end(), {a, d, b, b, d, c});
        }
    }
}
