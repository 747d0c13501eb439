/*
 * Turns small generated grids into a cl_Navmesh and answers its queries by scanning every triangle
 * or edge, for comparison with the indexed results. A grid passes through ToArrays and BuildPlain;
 * the reference functions then read triangles and edges back from the built mesh. Both drop
 * functions share RefPlaneHit and use the navmesh's own IsInsideTri, so comparing them does not
 * check that test independently.
 */
#pragma once
#include <list>
#include <string>
#include <vector>
#include <OgrePlane.h>
#include <OgreRay.h>
#include "../../../tools/navmesh/NavGridMesh.h"
#include "common/Logger.h"
#include "graphics/navmesh/cl_Navmesh.h"
#include "support/CapturingLogger.h"

struct st_NavArrays {
    std::vector<Ogre::Vector3> positions;
    std::vector<uint32_t> indices;
};

inline st_NavArrays ToArrays(const st_GridMesh& grid)
{
    st_NavArrays a;
    // Coordinates lie flat, three per vertex: vertex 2 takes floats 6, 7 and 8. The order is kept,
    // so the indices can be copied unchanged.
    for (size_t i = 0; i < grid.VertexCount(); ++i)
        a.positions.emplace_back(grid.positions[3 * i], grid.positions[3 * i + 1], grid.positions[3 * i + 2]);
    a.indices = grid.indices;
    return a;
}

inline bool BuildPlain(cl_Navmesh& nav, const st_NavArrays& a, int surface = 0)
{
    return nav.BuildFromArrays(a.positions, a.indices, Ogre::Vector3::ZERO, Ogre::Quaternion::IDENTITY,
                               Ogre::Vector3::UNIT_SCALE, surface);
}

// A 10 x 6 floor of 50-unit cells with a 2 x 2 hole in its middle, and a separate 2 x 2 island
// 300 units beyond its right side. The shape of the demo scene's navmesh.
inline st_GridMesh HoleAndIslandGrid()
{
    st_GridMesh grid;
    // The predicate says which cells to keep: 60 minus the 4 of the hole leaves 56. The floor ends
    // at 10 * 50 = 500, so the island at 800 lies 300 beyond it.
    AppendGrid(grid, 10, 6, 50.0f, 0.0f, 0.0f, [](int x, int z) { return !(x >= 4 && x <= 5 && z >= 2 && z <= 3); });
    AppendGrid(grid, 2, 2, 50.0f, 800.0f, 100.0f, nullptr);
    return grid;
}

// ---- Straightforward versions that scan everything, to check the indexed queries against ----

inline bool RefPlaneHit(const cl_Navmesh& nav, int i, const Ogre::Vector3& o, const Ogre::Vector3& d, Ogre::Vector3& p)
{
    const NavTriangle& t = nav.GetTriangles()[i];
    // Triangles count when they face against the direction; edge-on ones and NaN are refused.
    if (!(d.dotProduct(t.normal) < 0))
        return false;
    Ogre::Plane plane(t.normal, t.centre);
    auto r = Ogre::Ray(o, d).intersects(plane);
    if (r.first) {
        p = Ogre::Ray(o, d).getPoint(r.second);
        return true;
    }
    // A ray meets planes ahead of its origin, so the reversed ray finds those behind. Dropping
    // straight down from 5 below a floor still hits it.
    r = Ogre::Ray(o, -d).intersects(plane);
    if (r.first) {
        p = Ogre::Ray(o, -d).getPoint(r.second);
        return true;
    }
    return false;
}

inline st_NavmeshHit RefDrop(const cl_Navmesh& nav, const Ogre::Vector3& o, const Ogre::Vector3& d)
{
    st_NavmeshHit res;
    res.point = o;
    float best = 0;
    for (int i = 0; i < static_cast<int>(nav.GetTriangles().size()); ++i) {
        Ogre::Vector3 p;
        if (RefPlaneHit(nav, i, o, d, p) && nav.IsInsideTri(i, p)) {
            float dist = (p - o).length();
            // Strictly less, so on a shared edge the lower index wins.
            if (res.triangle < 0 || dist < best) {
                res.triangle = i;
                res.point = p;
                best = dist;
            }
        }
    }
    return res;
}

inline st_NavmeshForcedHit RefForceDrop(const cl_Navmesh& nav, const Ogre::Vector3& o, const Ogre::Vector3& d)
{
    int in = -1, out = -1;
    float inD = 0, outS = 0;
    Ogre::Vector3 inP, outOff;
    for (int i = 0; i < static_cast<int>(nav.GetTriangles().size()); ++i) {
        Ogre::Vector3 p;
        if (!RefPlaneHit(nav, i, o, d, p))
            continue;
        const Ogre::Vector3& c = nav.GetTriangles()[i].centre;
        if (nav.IsInsideTri(i, p)) {
            float dist = (p - o).length();
            if (in < 0 || dist < inD) {
                in = i;
                inD = dist;
                inP = p;
            }
        } else {
            // An outside triangle is scored by the way to its plane plus the way on to its centre.
            float s = (p - o).length() + (p - c).length();
            if (out < 0 || s < outS) {
                out = i;
                outS = s;
                outOff = p - c;
            }
        }
    }
    st_NavmeshForcedHit res;
    // With an inside hit at 10 and an outside score of 3 + 4 = 7, the outside triangle wins; a tie
    // also goes outside.
    if (in >= 0 && (out < 0 || outS > inD)) {
        res.triangle = in;
        res.point = inP;
    } else if (out >= 0) {
        res.triangle = out;
        res.point = nav.GetTriangles()[out].centre;
        res.offset = outOff;
    }
    return res;
}

// The edge flood exactly as written: every queued entry is relaxed, duplicates included.
inline std::vector<NavFloodNode> RefEdgeFlood(const cl_Navmesh& nav, int startTri)
{
    const auto& edges = nav.GetEdges();
    const auto& tris = nav.GetTriangles();
    std::vector<NavFloodNode> flood(edges.size());
    std::vector<int> cur, next;
    for (int j = 0; j < 3; ++j) {
        flood[tris[startTri].edges[j]].cost = 0;
        cur.push_back(tris[startTri].edges[j]);
    }
    while (!cur.empty()) {
        next.clear();
        for (int k : cur) {
            for (int slot = 0; slot < 2; ++slot) {
                int t = edges[k].triangles[slot];
                if (t < 0)
                    continue;
                for (int j = 0; j < 3; ++j) {
                    int n = tris[t].edges[j];
                    // Rim edges are not entered from a neighbour, though the start triangle's own
                    // may be rims.
                    if (n == k || edges[n].IsRim())
                        continue;
                    float c = edges[k].midpoint.distance(edges[n].midpoint) + flood[k].cost;
                    // A negative cost means not reached. Requeuing on strict improvement alone
                    // lets the flood end.
                    if (flood[n].cost < 0 || flood[n].cost > c) {
                        flood[n].cost = c;
                        flood[n].previous = k;
                        next.push_back(n);
                    }
                }
            }
        }
        cur.swap(next);
    }
    return flood;
}
