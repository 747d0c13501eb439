// Flat floors of other shapes than the rolling test floor, cell by cell: the path search must stay
// quick on them too. The tests and the benchmark share these. Header only and free of OGRE.
#pragma once
#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>
#include "NavGridMesh.h"

// side x side cells; open[z * side + x] tells whether the cell is floor.
struct st_CellFloor {
    int side = 0;
    std::vector<char> open;

    bool IsOpen(int x, int z) const { return x >= 0 && z >= 0 && x < side && z < side && open[z * side + x] != 0; }
    size_t OpenCells() const
    {
        size_t n = 0;
        for (char c : open)
            n += c ? 1 : 0;
        return n;
    }
};

// Rows of large rectangular holes, 6 x 3 cells each, 4 and 3 cells apart (tables, stalls, pillars
// in a hall), with an open ring of one cell along the rim.
inline st_CellFloor HolesInRowsFloor(int side)
{
    st_CellFloor f;
    f.side = side;
    f.open.assign(static_cast<size_t>(side) * side, 1);
    for (int z = 1; z + 1 < side; ++z) {
        for (int x = 1; x + 1 < side; ++x) {
            if (x % 10 >= 2 && x % 10 <= 7 && z % 6 >= 2 && z % 6 <= 4)
                f.open[z * side + x] = 0;
        }
    }
    return f;
}

// A maze of corridors two cells wide between walls one cell thick: a random spanning tree of
// rooms x rooms junctions (fixed seed), with one wall in eight opened again so that some ways
// meet in loops, as in a building rather than a puzzle.
inline st_CellFloor MazeFloor(int rooms)
{
    st_CellFloor f;
    f.side = 3 * rooms - 1;
    f.open.assign(static_cast<size_t>(f.side) * f.side, 0);
    auto open = [&](int x, int z) { f.open[z * f.side + x] = 1; };
    auto openJunction = [&](int i, int j) {
        for (int dz = 0; dz < 2; ++dz)
            for (int dx = 0; dx < 2; ++dx)
                open(3 * i + dx, 3 * j + dz);
    };
    // The wall between junction (i, j) and its right (east) or upper (north) neighbour.
    auto openWall = [&](int i, int j, bool east) {
        for (int d = 0; d < 2; ++d) {
            if (east)
                open(3 * i + 2, 3 * j + d);
            else
                open(3 * i + d, 3 * j + 2);
        }
    };
    std::mt19937 rng(5);
    std::vector<char> seen(static_cast<size_t>(rooms) * rooms, 0);
    std::vector<std::pair<int, int>> stack{{0, 0}};
    seen[0] = 1;
    openJunction(0, 0);
    const int di[4] = {1, -1, 0, 0}, dj[4] = {0, 0, 1, -1};
    while (!stack.empty()) {
        const int i = stack.back().first, j = stack.back().second;
        int options[4], count = 0;
        for (int d = 0; d < 4; ++d) {
            const int ni = i + di[d], nj = j + dj[d];
            if (ni >= 0 && nj >= 0 && ni < rooms && nj < rooms && !seen[nj * rooms + ni])
                options[count++] = d;
        }
        if (count == 0) {
            stack.pop_back();
            continue;
        }
        const int d = options[rng() % count];
        const int ni = i + di[d], nj = j + dj[d];
        seen[nj * rooms + ni] = 1;
        openJunction(ni, nj);
        if (di[d] != 0)
            openWall(std::min(i, ni), j, true);
        else
            openWall(i, std::min(j, nj), false);
        stack.emplace_back(ni, nj);
    }
    for (int j = 0; j < rooms; ++j) {
        for (int i = 0; i < rooms; ++i) {
            if (i + 1 < rooms && rng() % 8 == 0)
                openWall(i, j, true);
            if (j + 1 < rooms && rng() % 8 == 0)
                openWall(i, j, false);
        }
    }
    return f;
}

// Rooms of 10 x 10 cells behind walls one cell thick; each room has a door one cell wide into its
// right and its upper neighbour, somewhere along the wall.
inline st_CellFloor RoomsFloor(int rooms)
{
    const int period = 11;
    st_CellFloor f;
    f.side = period * rooms - 1;
    f.open.assign(static_cast<size_t>(f.side) * f.side, 1);
    for (int z = 0; z < f.side; ++z) {
        for (int x = 0; x < f.side; ++x) {
            if (x % period == period - 1 || z % period == period - 1)
                f.open[z * f.side + x] = 0;
        }
    }
    for (int j = 0; j < rooms; ++j) {
        for (int i = 0; i < rooms; ++i) {
            // Door places scattered by a fixed rule, the same with every compiler.
            const int east = (i * 7 + j * 13 + 3) % 10, north = (i * 11 + j * 5 + 6) % 10;
            if (i + 1 < rooms)
                f.open[(period * j + east) * f.side + period * i + period - 1] = 1;
            if (j + 1 < rooms)
                f.open[(period * j + period - 1) * f.side + period * i + north] = 1;
        }
    }
    return f;
}

// One long detour: two walls, one from the lower side and one from the upper side, each open only
// near the far end, so that every walk from the left third to the right third winds up, down and
// up again.
inline st_CellFloor DetourFloor(int side)
{
    st_CellFloor f;
    f.side = side;
    f.open.assign(static_cast<size_t>(side) * side, 1);
    const int gap = std::max(2, side / 10);
    for (int z = 0; z < side; ++z) {
        if (z < side - gap)
            f.open[z * side + side / 3] = 0;
        if (z >= gap)
            f.open[z * side + 2 * side / 3] = 0;
    }
    return f;
}

// Appends the floor's cells as a flat grid at height 0.
inline void AppendCellFloor(st_GridMesh& mesh, const st_CellFloor& floor, float cell)
{
    AppendGrid(mesh, floor.side, floor.side, cell, 0.0f, 0.0f,
               [&floor](int x, int z) { return floor.IsOpen(x, z); });
}

enum en_FloorShape { FLOOR_HOLES_IN_ROWS, FLOOR_MAZE, FLOOR_ROOMS, FLOOR_DETOUR };

inline const char* FloorShapeName(en_FloorShape shape)
{
    switch (shape) {
    case FLOOR_HOLES_IN_ROWS:
        return "HolesInRows";
    case FLOOR_MAZE:
        return "Maze";
    case FLOOR_ROOMS:
        return "Rooms";
    case FLOOR_DETOUR:
        return "Detour";
    }
    return "";
}

inline st_CellFloor MakeFloorShape(en_FloorShape shape, int size)
{
    switch (shape) {
    case FLOOR_HOLES_IN_ROWS:
        return HolesInRowsFloor(size);
    case FLOOR_MAZE:
        return MazeFloor(size);
    case FLOOR_ROOMS:
        return RoomsFloor(size);
    case FLOOR_DETOUR:
        return DetourFloor(size);
    }
    return st_CellFloor();
}

// The smallest size whose floor has at least that many triangles (two per open cell).
inline int FloorShapeSizeFor(en_FloorShape shape, size_t triangles)
{
    int size = 2;
    while (2 * MakeFloorShape(shape, size).OpenCells() < triangles)
        ++size;
    return size;
}
