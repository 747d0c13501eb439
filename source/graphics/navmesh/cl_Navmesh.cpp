/*
 * Turns triangle meshes into a walkable surface and answers where a line meets it and which
 * surface id or examine tags apply there. BuildFromArrays checks its input, welds and places the
 * vertices, then derives triangles, edges, rim flags, search graph and spatial tree, each step
 * reading what earlier ones left in the members. Drop and ForceDrop take candidate triangles from
 * the tree and test them with the plane and side checks. Surface ids and examine tags live on the
 * triangles, which a build replaces, so they have to be set after it.
 */
#include "graphics/navmesh/cl_Navmesh.h"
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <OgrePlane.h>
#include <OgreRay.h>
#include "common/Logger.h"
#include "graphics/navmesh/cl_NavDebugView.h"

namespace {

// Exact-equality key of a position: the bit patterns, with -0 folded onto +0 so that the
// key agrees with float comparison.
struct st_PositionKey {
    uint32_t x, y, z;
    bool operator==(const st_PositionKey& o) const { return x == o.x && y == o.y && z == o.z; }
};

// Mixes the coordinates one after another, so their order matters to the result. A collision only
// costs time, because operator== still compares the full bit patterns.
struct st_PositionKeyHash {
    size_t operator()(const st_PositionKey& k) const
    {
        uint64_t h = k.x * 0x9E3779B97F4A7C15ull;
        h ^= (k.y + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2));
        h ^= (k.z * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2));
        return static_cast<size_t>(h ^ (h >> 29));
    }
};

uint32_t FloatBits(float f)
{
    // True for -0 as well, so the assignment stores the pattern of +0. Without it (0, 1, 0) and
    // (-0, 1, 0) would stay two vertices, and triangles meeting there would share no edge.
    if (f == 0.0f)
        f = 0.0f;
    uint32_t bits;
    // Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
    // aliasing rules.
    std::memcpy(&bits, &f, sizeof(bits));
    return bits;
}

}  // namespace

cl_Navmesh::cl_Navmesh() = default;

cl_Navmesh::~cl_Navmesh()
{
    DisableDebugView();
}

// ---------------------------------------------------------------------------------------------
// Building

void cl_Navmesh::GenerateVertices(const std::vector<Ogre::Vector3>& meshPositions, std::vector<Ogre::Vector3>& welded,
                                  std::vector<int>& indexMap)
{
    // Welds equal positions: welded gets them in order of first appearance, and indexMap tells
    // where each mesh vertex went. Positions A, B, A give welded A, B and the map 0, 1, 0. These
    // common indices are what lets GenerateEdges see that two triangles touch.
    welded.clear();
    indexMap.assign(meshPositions.size(), -1);
    std::unordered_map<st_PositionKey, int, st_PositionKeyHash> lookup;
    lookup.reserve(meshPositions.size());
    for (size_t i = 0; i < meshPositions.size(); ++i) {
        const Ogre::Vector3& p = meshPositions[i];
        // NaN equals nothing, not even itself, so such a vertex is never welded.
        if (p.isNaN()) {
            indexMap[i] = static_cast<int>(welded.size());
            welded.push_back(p);
            continue;
        }
        st_PositionKey key{FloatBits(p.x), FloatBits(p.y), FloatBits(p.z)};
        // The value is the index the position gets if it is new, so the size is read before
        // push_back. For a known key emplace inserts nothing and result.first points at the
        // earlier entry, so the index taken from it is right in both cases.
        auto result = lookup.emplace(key, static_cast<int>(welded.size()));
        if (result.second)
            welded.push_back(p);
        indexMap[i] = result.first->second;
    }
}

// The scale acts along the world axes, not the mesh's own. With a quarter turn about Y, (1, 0, 0)
// becomes (0, 0, -1), and a scale of (2, 1, 1) then leaves it there; scaling first would give (0,
// 0, -2).
void cl_Navmesh::TransfromVertices(std::vector<Ogre::Vector3>& vertices, const Ogre::Vector3& position,
                                   const Ogre::Quaternion& orientation, const Ogre::Vector3& scale)
{
    // Rotation before scaling: the order the exported scenes rely on.
    for (Ogre::Vector3& v : vertices)
        v = (orientation * v) * scale + position;
}

void cl_Navmesh::GenerateTriangles(const std::vector<uint32_t>& indices, const std::vector<int>& indexMap)
{
    m_Triangles.clear();
    // One or two leftover indices are ignored: 7 indices give 2 triangles. CheckIndices rounds
    // down in the same way.
    const size_t count = indices.size() / 3;
    m_Triangles.resize(count);
    for (size_t i = 0; i < count; ++i) {
        NavTriangle& t = m_Triangles[i];
        for (int c = 0; c < 3; ++c)
            t.corners[c] = indexMap[indices[3 * i + c]];  // indices were checked against the map
        const Ogre::Vector3& v0 = m_Vertices[t.corners[0]];
        const Ogre::Vector3& v1 = m_Vertices[t.corners[1]];
        const Ogre::Vector3& v2 = m_Vertices[t.corners[2]];
        // The corner order decides which way the normal points, and IntersectTrianglePlane accepts
        // only lines running against it. A floor wound the other way would not be hit by a
        // downward drop.
        t.normal = (v1 - v0).crossProduct(v2 - v0).normalisedCopy();
        t.centre = (v0 + v1 + v2) / 3.0f;
    }
}

void cl_Navmesh::GenerateEdges()
{
    m_Edges.clear();
    const uint64_t vertexCount = m_Vertices.size();
    std::unordered_map<uint64_t, int> lookup;
    lookup.reserve(m_Triangles.size() * 2);
    m_Edges.reserve(m_Triangles.size() * 2 + 1);  // a closed surface has 1.5 per triangle
    for (size_t i = 0; i < m_Triangles.size(); ++i) {
        NavTriangle& t = m_Triangles[i];
        for (int j = 0; j < 3; ++j) {
            int a = t.corners[j];
            int b = t.corners[(j + 1) % 3];
            // The same key for both directions of an edge, and unique because the larger index
            // stays below vertexCount. With 100 vertices, 3-7 and 7-3 both give 7 + 100 * 3 = 307.
            // The 64-bit product keeps large meshes from wrapping.
            uint64_t key = static_cast<uint64_t>(std::max(a, b)) + vertexCount * static_cast<uint64_t>(std::min(a, b));
            auto found = lookup.find(key);
            if (found == lookup.end()) {
                NavEdge edge;
                edge.midpoint = (m_Vertices[a] + m_Vertices[b]) / 2.0f;
                edge.vertexA = a;
                edge.vertexB = b;
                // The first triangle goes into slot 1, and slot 0 stays -1 until another use of
                // the edge fills it. An edge used once therefore keeps the -1 as the sign of a
                // missing neighbour.
                edge.triangles[0] = -1;
                edge.triangles[1] = static_cast<int>(i);
                t.edges[j] = static_cast<int>(m_Edges.size());
                lookup.emplace(key, t.edges[j]);
                m_Edges.push_back(edge);
            } else {
                t.edges[j] = found->second;
                m_Edges[found->second].triangles[0] = static_cast<int>(i);  // a third user overwrites
            }
        }
    }
}

void cl_Navmesh::FillRimLookUp()
{
    m_RimVertices.clear();
    // The set lists the rim vertices, while the flags answer IsRimVertex with a single array read.
    // Both are filled from the same edges and have to stay in step.
    m_IsRimVertex.assign(m_Vertices.size(), 0);
    for (const NavEdge& e : m_Edges) {
        if (e.IsRim()) {
            m_RimVertices.insert(e.vertexA);
            m_RimVertices.insert(e.vertexB);
            m_IsRimVertex[e.vertexA] = 1;
            m_IsRimVertex[e.vertexB] = 1;
        }
    }
}

bool cl_Navmesh::CheckIndices(const std::vector<uint32_t>& indices, size_t vertexCount, const std::string& what)
{
    const size_t used = indices.size() / 3 * 3;
    for (size_t i = 0; i < used; ++i) {
        if (indices[i] >= vertexCount) {
            LOG_ERROR("Mesh '%s': index %u at position %u lies outside its %u vertices.", what.c_str(),
                      static_cast<unsigned>(indices[i]), static_cast<unsigned>(i), static_cast<unsigned>(vertexCount));
            return false;
        }
    }
    return true;
}

bool cl_Navmesh::BuildFromArrays(const std::vector<Ogre::Vector3>& positions, const std::vector<uint32_t>& indices,
                                 const Ogre::Vector3& position, const Ogre::Quaternion& orientation,
                                 const Ogre::Vector3& scale, int defaultSurfaceId)
{
    // Everything that can refuse the input works on local data first, so a failed build leaves the
    // previous navmesh and its placement as they were.
    if (!CheckIndices(indices, positions.size(), "navmesh"))
        return false;

    std::vector<Ogre::Vector3> vertices;
    std::vector<int> indexMap;
    GenerateVertices(positions, vertices, indexMap);
    TransfromVertices(vertices, position, orientation, scale);
    // A corner at infinity or NaN would poison every drop and path search on the mesh.
    for (const Ogre::Vector3& v : vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            LOG_ERROR("Navmesh vertex (%f, %f, %f) is not a finite position; the mesh is not used.", v.x, v.y, v.z);
            return false;
        }
    }

    m_Position = position;
    m_Orientation = orientation;
    m_Scale = scale;
    m_DefaultSurfaceId = defaultSurfaceId;
    // From here the order matters: triangles read m_Vertices, edges read the triangles' corners
    // and fill in their edge indices, rim flags read the edges, and the graph and tree need the
    // finished lists.
    m_Vertices.swap(vertices);
    GenerateTriangles(indices, indexMap);
    GenerateEdges();
    FillRimLookUp();
    m_Graph.Build(m_Edges, m_Triangles);
    m_Tree.Build(m_Vertices, m_Triangles);

    if (m_DebugView)
        m_DebugView->DisplayNavMesh(*this);
    return true;
}

// Any index may be passed; a negative one or one past the end is simply not a rim vertex.
bool cl_Navmesh::IsRimVertex(int vertex) const
{
    return vertex >= 0 && static_cast<size_t>(vertex) < m_IsRimVertex.size() && m_IsRimVertex[vertex] != 0;
}

// ---------------------------------------------------------------------------------------------
// Drops

bool cl_Navmesh::IsSameSide(int edge, const Ogre::Vector3& p1, const Ogre::Vector3& p2) const
{
    // Both cross products are perpendicular to the triangle's plane and point the same way when
    // the points lie on the same side of the edge. For a = (0, 0, 0), b = (1, 0, 0) and points (0,
    // 0, 1) and (0, 0, 2) they are (0, -1, 0) and (0, -2, 0), whose dot product 2 passes. A point
    // on the edge's line gives 0 and passes too.
    const NavEdge& e = m_Edges[edge];
    const Ogre::Vector3& a = m_Vertices[e.vertexA];
    const Ogre::Vector3& b = m_Vertices[e.vertexB];
    Ogre::Vector3 ab = b - a;
    return ab.crossProduct(p1 - a).dotProduct(ab.crossProduct(p2 - a)) >= 0.0f;
}

bool cl_Navmesh::IsInsideTri(int triangle, const Ogre::Vector3& point) const
{
    // The centre lies within the triangle, so a point on its side of all three edges does too. The
    // point must already lie in the triangle's plane, as IntersectTrianglePlane delivers it.
    const NavTriangle& t = m_Triangles[triangle];
    for (int j = 0; j < 3; ++j) {
        if (!IsSameSide(t.edges[j], point, t.centre))
            return false;
    }
    return true;
}

bool cl_Navmesh::IntersectTrianglePlane(int triangle, const Ogre::Vector3& origin, const Ogre::Vector3& direction,
                                       Ogre::Vector3& hit) const
{
    const NavTriangle& t = m_Triangles[triangle];
    // Keeps only triangles that face the line. The negated test also turns away NaN and the zero
    // normal of a triangle without area, so no plane is built from those.
    if (!(direction.dotProduct(t.normal) < 0.0f))
        return false;
    const Ogre::Plane plane(t.normal, t.centre);
    const Ogre::Ray ray(origin, direction);
    Ogre::RayTestResult r = ray.intersects(plane);
    if (r.first) {
        hit = ray.getPoint(r.second);
        return true;
    }
    // The plane may lie behind the origin. A downward drop from y = -2 under a floor at y = 0
    // misses forwards but hits at distance 2 backwards, so a position sunk slightly into the floor
    // still finds it.
    const Ogre::Ray reversed(origin, -direction);
    r = reversed.intersects(plane);
    if (r.first) {
        hit = reversed.getPoint(r.second);
        return true;
    }
    return false;
}

bool cl_Navmesh::IsFiniteRay(const Ogre::Vector3& origin, const Ogre::Vector3& direction)
{
    return std::isfinite(origin.x) && std::isfinite(origin.y) && std::isfinite(origin.z) &&
           std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z);
}

// Returns the triangle whose inside is hit closest to the origin, in front or behind, or -1. In
// that case point and distance are left untouched.
int cl_Navmesh::NearestInsideHit(const Ogre::Vector3& origin, const Ogre::Vector3& direction, Ogre::Vector3& point,
                                 float& distance) const
{
    // Kept per thread so that repeated drops reuse its memory; it has to be cleared because it
    // still holds the last call's candidates.
    thread_local std::vector<int> candidates;
    candidates.clear();
    m_Tree.CollectOnLine(origin, direction, candidates);
    int best = -1;
    for (int i : candidates) {
        Ogre::Vector3 p;
        if (!IntersectTrianglePlane(i, origin, direction, p) || !IsInsideTri(i, p))
            continue;
        // Measured from the points, because a ray's parameter counts in lengths of direction and
        // equals a distance only for unit vectors.
        float d = (p - origin).length();
        // Nearest wins; on equal distance the earlier triangle, as a scan in list order gives.
        if (best < 0 || d < distance || (d == distance && i < best)) {
            best = i;
            distance = d;
            point = p;
        }
    }
    return best;
}

st_NavmeshHit cl_Navmesh::Drop(const Ogre::Vector3& origin, const Ogre::Vector3& direction) const
{
    // A miss hands back the origin as the point, so callers must look at the triangle to tell a
    // hit from a miss.
    st_NavmeshHit result;
    result.point = origin;
    if (!IsFiniteRay(origin, direction))
        return result;
    Ogre::Vector3 point;
    float distance = 0.0f;
    int tri = NearestInsideHit(origin, direction, point, distance);
    if (tri >= 0) {
        result.triangle = tri;
        result.point = point;
    }
    return result;
}

// Like Drop, but also considers triangles whose plane is hit outside their borders, so a position
// beside the mesh still gets a triangle. The result stays empty only if the ray isn't finite or no
// considered triangle faces it.
st_NavmeshForcedHit cl_Navmesh::ForceDrop(const Ogre::Vector3& origin, const Ogre::Vector3& direction) const
{
    if (!IsFiniteRay(origin, direction))
        return st_NavmeshForcedHit();
    Ogre::Vector3 insidePoint;
    float insideDistance = 0.0f;
    const int insideTri = NearestInsideHit(origin, direction, insidePoint, insideDistance);

    // The outside score |P - origin| + |P - centre| is never below |centre - origin|, so only
    // triangles whose box lies within the best score found so far (or the inside distance,
    // which decides the result once the score exceeds it) can matter.
    const float inf = std::numeric_limits<float>::infinity();
    int outsideTri = -1;
    float outsideScore = inf;
    Ogre::Vector3 outsidePoint;
    m_Tree.VisitNearest(origin, [&](int i) -> float {
        Ogre::Vector3 p;
        // Inside hits are left out here because NearestInsideHit has already settled the best of
        // them.
        if (IntersectTrianglePlane(i, origin, direction, p) && !IsInsideTri(i, p)) {
            const NavTriangle& t = m_Triangles[i];
            // Adds the way to the plane and the way from there to the centre. A hit 10 from the
            // origin and 4 from the centre scores 14.
            float score = (p - origin).length() + (p - t.centre).length();
            if (outsideTri < 0 || score < outsideScore || (score == outsideScore && i < outsideTri)) {
                outsideTri = i;
                outsideScore = score;
                outsidePoint = p;
            }
        }
        float bound = outsideTri >= 0 ? outsideScore : inf;
        if (insideTri >= 0)
            bound = std::min(bound, insideDistance);
        // With nothing found yet there is no limit, and the visit has to go on however far away
        // the triangles are.
        if (!std::isfinite(bound))
            return inf;
        // The margin keeps rounding from cutting off a triangle that would tie or win: a bound of
        // 50 becomes 50.006.
        return bound * (1.0f + 1e-4f) + 1e-3f;
    });

    st_NavmeshForcedHit result;
    // The inside hit loses to an outside one that scores no worse. A floor 100 below the origin
    // gives way to a neighbouring triangle with score 60, but not to one with score 120.
    if (insideTri >= 0 && (outsideTri < 0 || outsideScore > insideDistance)) {
        result.triangle = insideTri;
        result.point = insidePoint;
    } else if (outsideTri >= 0) {
        const Ogre::Vector3& centre = m_Triangles[outsideTri].centre;
        result.triangle = outsideTri;
        result.point = centre;
        // An outside hit reports the centre, a point that is on the mesh, and point + offset gives
        // back the place where the line met the plane.
        result.offset = outsidePoint - centre;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Surfaces

int cl_Navmesh::GetSurfaceId(int triangle) const
{
    // Covers the -1 of a missed drop and triangles without an id of their own, so a drop's result
    // can be passed on unchecked.
    if (triangle < 0 || static_cast<size_t>(triangle) >= m_Triangles.size() || m_Triangles[triangle].surfaceId < 0)
        return m_DefaultSurfaceId;
    return m_Triangles[triangle].surfaceId;
}

void cl_Navmesh::SetLocalSurfaceId(int surfaceId, const Ogre::Vector3& boxCentre, const Ogre::Vector3& boxHalfExtents)
{
    for (NavTriangle& t : m_Triangles) {
        // Only the centre counts: a large triangle may reach into the box and keep its id. The
        // borders belong to the box, so centre 10 with half extent 5 takes in 5 to 15. Where boxes
        // overlap, the later call wins.
        const Ogre::Vector3& c = t.centre;
        if (std::fabs(c.x - boxCentre.x) <= boxHalfExtents.x && std::fabs(c.y - boxCentre.y) <= boxHalfExtents.y &&
            std::fabs(c.z - boxCentre.z) <= boxHalfExtents.z)
            t.surfaceId = surfaceId;
    }
}

// ---------------------------------------------------------------------------------------------
// Examining

bool cl_Navmesh::AddExamineTag(int triangle, const std::string& tag)
{
    // FindMatchingTri's -1 for no match arrives here and is passed over without a message; an
    // index past the end is logged instead.
    if (triangle < 0)
        return false;
    if (static_cast<size_t>(triangle) >= m_Triangles.size()) {
        LOG_ERROR("Examine tag '%s' for triangle %i, but the navmesh has only %u triangles.", tag.c_str(), triangle,
                  static_cast<unsigned>(m_Triangles.size()));
        return false;
    }
    auto found = m_ExamineTags.find(tag);
    int id;
    if (found == m_ExamineTags.end()) {
        // Ids count up from 0 in order of first use, which keeps them unique as long as no tag is
        // removed from the map.
        id = static_cast<int>(m_ExamineTags.size());
        m_ExamineTags.emplace(tag, id);
    } else {
        id = found->second;
    }
    m_Triangles[triangle].examineTags.insert(id);
    return true;
}

bool cl_Navmesh::AddExamineArrays(const std::vector<Ogre::Vector3>& positions, const std::vector<uint32_t>& indices,
                                  const std::string& tag, const Ogre::Vector3& position,
                                  const Ogre::Quaternion& orientation, const Ogre::Vector3& scale)
{
    if (!CheckIndices(indices, positions.size(), "examine mesh " + tag))
        return false;
    std::vector<Ogre::Vector3> welded;
    std::vector<int> indexMap;
    GenerateVertices(positions, welded, indexMap);
    TransfromVertices(welded, position, orientation, scale);
    const size_t count = indices.size() / 3;
    for (size_t i = 0; i < count; ++i) {
        const Ogre::Vector3& v0 = welded[indexMap[indices[3 * i]]];
        const Ogre::Vector3& v1 = welded[indexMap[indices[3 * i + 1]]];
        const Ogre::Vector3& v2 = welded[indexMap[indices[3 * i + 2]]];
        // Triangles without a counterpart on the navmesh are skipped, so the return value true
        // says that the indices were valid, not that anything was tagged.
        AddExamineTag(FindMatchingTri(v2, v1, v0), tag);
    }
    return true;
}

bool cl_Navmesh::IsExaminableFrom(const Ogre::Vector3& position, const Ogre::Vector3& target, const std::string& tag,
                                  float maxDistance) const
{
    st_NavmeshForcedHit hit = ForceDrop(position, Ogre::Vector3::NEGATIVE_UNIT_Y);
    if (hit.triangle < 0)
        return false;
    auto found = m_ExamineTags.find(tag);
    // A tag that no triangle carries falls back to the horizontal distance. A hit at (3, 5, 4) and
    // a target at (0, 0, 0) are 5 apart, so a maxDistance of 5 fails and 6 passes. Once a tag is
    // registered, only the triangle's tags decide and the distance plays no part.
    if (found == m_ExamineTags.end()) {
        Ogre::Vector3 flat = hit.point - target;
        flat.y = 0.0f;
        return maxDistance > flat.length();
    }
    return m_Triangles[hit.triangle].examineTags.count(found->second) > 0;
}

bool cl_Navmesh::IsExaminableFrom(const Ogre::Vector3& position, const Ogre::Vector3& target,
                                  const std::string& tag) const
{
    return IsExaminableFrom(position, target, tag, static_cast<float>(m_DefaultExamineDistance));
}

int cl_Navmesh::FindMatchingTri(const Ogre::Vector3& p, const Ogre::Vector3& q, const Ogre::Vector3& r) const
{
    Ogre::Vector3 lo = p, hi = p;
    lo.makeFloor(q);
    lo.makeFloor(r);
    hi.makeCeil(q);
    hi.makeCeil(r);
    thread_local std::vector<int> candidates;
    candidates.clear();
    // A matching triangle has its corners less than 1 from the given points, so the box grows by 1
    // on each side to include it.
    m_Tree.CollectInBox(lo - Ogre::Vector3(1.0f), hi + Ogre::Vector3(1.0f), candidates);
    int best = -1;
    for (int i : candidates) {
        // Candidates come in the tree's order, so the lowest index is picked explicitly to keep
        // the answer independent of it.
        if (best >= 0 && i > best)
            continue;
        const NavTriangle& t = m_Triangles[i];
        bool all = true;
        for (int c = 0; c < 3 && all; ++c) {
            const Ogre::Vector3& v = m_Vertices[t.corners[c]];
            // A corner may be near any of the three points, so the winding and the starting corner
            // don't matter.
            all = v.distance(p) < 1.0f || v.distance(q) < 1.0f || v.distance(r) < 1.0f;
        }
        if (all)
            best = i;
    }
    return best;
}

// Comparing indices is enough because equal positions were welded. Both triangles must be valid
// indices; vertex is written only on success, with the first common corner in triangleA's order.
bool cl_Navmesh::GetSharedVertex(int triangleA, int triangleB, int& vertex) const
{
    const NavTriangle& a = m_Triangles[triangleA];
    const NavTriangle& b = m_Triangles[triangleB];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (a.corners[i] == b.corners[j]) {
                vertex = a.corners[i];
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Debug view

void cl_Navmesh::EnableDebugView(Ogre::SceneManager* sceneManager)
{
    // An existing view is kept and merely redrawn; sceneManager is then ignored, and changing it
    // takes a DisableDebugView first.
    if (!m_DebugView)
        m_DebugView.reset(new cl_NavDebugView(sceneManager));
    m_DebugView->DisplayNavMesh(*this);
}

void cl_Navmesh::DisableDebugView()
{
    m_DebugView.reset();
}

void cl_Navmesh::ToggleDebugView(Ogre::SceneManager* sceneManager)
{
    if (m_DebugView)
        DisableDebugView();
    else
        EnableDebugView(sceneManager);
}
